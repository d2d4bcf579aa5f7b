/*
 * Walks a parsed JSON value through light views, each holding a pointer into that value and the
 * path that led there. `keyed` and `unkeyed` check the JSON type once, so the containers they
 * return look up members or elements without checking it again. Asking a container for a child
 * gives a new Decoder whose path is one entry longer. Failures leave as DecodingException with the
 * path written out.
 */
#include "platform/json/Decoder.hpp"

namespace zanthe::json {

// The new node points back at the current tail, so this path stays unchanged and siblings share
// their common parents.
CodingPath CodingPath::appending(std::string entry) const {
  CodingPath path;
  path.tail_ = std::make_shared<const Node>(Node{tail_, std::move(entry)});
  path.size_ = size_ + 1;
  return path;
}

CodingPath CodingPath::appendingIndex(std::size_t index) const {
  return appending("Index " + std::to_string(index));
}

std::vector<std::string> CodingPath::entries() const {
  std::vector<std::string> out(size_);
  // Nodes link from innermost to outermost, so the list is filled from the back. This relies on
  // `size_` being exactly the number of nodes.
  std::size_t i = size_;
  for (const Node* n = tail_.get(); n != nullptr; n = n->parent.get()) out[--i] = n->entry;
  return out;
}

std::string_view describeFound(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::object:
      return "a dictionary";
    case Value::value_t::array:
      return "an array";
    case Value::value_t::string:
      return "a string";
    case Value::value_t::boolean:
      return "bool";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return "a number";
    default:
      return "an unsupported value";
  }
}

namespace internal {

std::string numberText(const Value& value) {
  return value.dump();
}

}  // namespace internal

DecodingException Decoder::mismatch(std::string_view expected) const {
  // Null is tested first, so a null is reported as a missing value whatever type was expected.
  if (isNull()) {
    return error(DecodingErrorKind::valueNotFound,
                 "Expected " + std::string(expected) + " value but found null instead.");
  }
  return error(DecodingErrorKind::typeMismatch,
               "Expected to decode " + std::string(expected) + " but found " +
                   std::string(describeFound(*value_)) + " instead.");
}

KeyedDecoder Decoder::keyed() const {
  if (!value_->is_object()) throw mismatch("Dictionary<String, Any>");
  return KeyedDecoder(*this);
}

UnkeyedDecoder Decoder::unkeyed() const {
  if (!value_->is_array()) throw mismatch("Array<Any>");
  return UnkeyedDecoder(*this);
}

const Value* KeyedDecoder::find(std::string_view key) const {
  const Value& object = self_.value();
  auto it = object.find(key);
  // Points into the parsed object, so the result is good only while that value lives unchanged.
  return it == object.end() ? nullptr : &*it;
}

std::vector<std::string> KeyedDecoder::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(self_.value().size());
  for (const auto& [key, value] : self_.value().items()) keys.push_back(key);
  return keys;
}

bool KeyedDecoder::contains(std::string_view key) const {
  const Value* v = find(key);
  return v != nullptr && !v->is_null();
}

bool KeyedDecoder::containsKey(std::string_view key) const {
  return find(key) != nullptr;
}

bool KeyedDecoder::decodeNil(std::string_view key) const {
  const Value* v = find(key);
  return v != nullptr && v->is_null();
}

Decoder KeyedDecoder::decoder(std::string_view key) const {
  const Value* v = find(key);
  if (v == nullptr) {
    throw self_.error(DecodingErrorKind::keyNotFound,
                      "No value associated with key \"" + std::string(key) + "\".");
  }
  return Decoder(*v, self_.path().appending(std::string(key)));
}

KeyedDecoder KeyedDecoder::nestedKeyed(std::string_view key) const {
  return decoder(key).keyed();
}

UnkeyedDecoder KeyedDecoder::nestedUnkeyed(std::string_view key) const {
  return decoder(key).unkeyed();
}

// The key is not looked up, so an error can also be reported for a key that is absent.
DecodingException KeyedDecoder::dataCorrupted(std::string_view key, std::string message) const {
  return DecodingException(DecodingError{DecodingErrorKind::dataCorrupted,
                                         self_.path().appending(std::string(key)).entries(),
                                         std::move(message)});
}

Decoder UnkeyedDecoder::next() const {
  // Built before the end check so that the error names the position asked for: reading past two
  // elements reports "Index 2".
  CodingPath path = self_.path().appendingIndex(index_);
  if (isAtEnd()) {
    throw DecodingException(DecodingError{DecodingErrorKind::valueNotFound, path.entries(),
                                          "Unkeyed container is at end."});
  }
  return Decoder(self_.value()[index_], std::move(path));
}

bool UnkeyedDecoder::decodeNil() {
  // The end check must come first, since the element is read without a bounds check.
  if (isAtEnd() || !self_.value()[index_].is_null()) return false;
  ++index_;
  return true;
}

KeyedDecoder UnkeyedDecoder::nestedKeyed() {
  KeyedDecoder result = next().keyed();
  // Reached only if `keyed` did not throw, so a failed call leaves the cursor on the same element.
  ++index_;
  return result;
}

UnkeyedDecoder UnkeyedDecoder::nestedUnkeyed() {
  UnkeyedDecoder result = next().unkeyed();
  ++index_;
  return result;
}

Decoder UnkeyedDecoder::decoder() {
  Decoder result = next();
  // Moves on as soon as the decoder is made; an error while the caller reads from it does not move
  // the cursor back.
  ++index_;
  return result;
}

}  // namespace zanthe::json
