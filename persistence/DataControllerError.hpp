// DataControllerError: why a store operation failed. Every failure of the persistence layer is one
// of these kinds, turned into an `Error` (domain "DataControllerError", code = the case's raw
// value) when it leaves the layer.
//
//   return std::unexpected(makeError(DataControllerError::storeNotLoaded, "no store"));
//   if (isDataControllerError(error, DataControllerError::diskFull)) retryLater();
//
// `notImplemented` is the in-memory controller's answer to an operation it does not offer.
// Retrying helps only for `busy` and `diskFull` (after space was freed); the other kinds persist
// until the file or the caller changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

enum class DataControllerError {
  notImplemented = 0,
  storeNotLoaded = 1,  // the store could not be opened; the load error says why
  notADatabase = 2,    // the store file is not an SQLite database
  newerSchema = 3,     // the store was written by a newer release
  readOnly = 4,        // the store or its folder cannot be written
  diskFull = 5,        // the disk (or the process's file size limit) is full
  corrupt = 6,         // SQLite found the file damaged
  decodingFailed = 7,  // a stored value does not have the shape its attribute holds
  unknownName = 8,     // an entity, attribute, relationship or template the model lacks
  ioError = 9,         // any other failure of the database engine or the file system
  busy = 10,           // another process holds the store's lock
  noDirectory = 11,    // the store's folder cannot be found or created
  noRow = 12,          // a record to insert gave no row (it holds a value the store refuses)
};

inline constexpr std::string_view kDataControllerErrorDomain = "DataControllerError";

std::string_view toString(DataControllerError kind);
Error makeError(DataControllerError kind, std::string message);
// The kind of an error made by `makeError`; nothing for an error of another domain.
std::optional<DataControllerError> dataControllerErrorKind(const Error& error);

}  // namespace zanthe
