// EncodingError: why a type-erased trigger event could not be encoded: it wraps no kind of event
// the encoder knows. Any two values are equal and hash alike.
//
//   if (!known) return std::unexpected(EncodingError::unexpectedObject);
//   Error e = toError(EncodingError::unexpectedObject);  // domain "QLZantheSDK.EncodingError"
#pragma once

#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

enum class EncodingError { unexpectedObject };

std::string_view toString(EncodingError error);

// As a cross-subsystem error: the module-qualified type name as domain, the case's index (0) as
// code, and a generic description.
Error toError(EncodingError error);

}  // namespace zanthe
