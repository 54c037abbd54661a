/*
 * Reads JSON text in two ways: Parse builds the whole document, and FlatObjectReader walks a
 * simple object one member at a time. The reader's methods share the cursor at_, and a helper that
 * returns false may leave it partway through a value. Next turns such a failure into a lasting
 * "not flat" state, after which the caller has to drop the members it received and use Parse.
 */
#include "engine/json.h"

#include <charconv>
#include <cmath>

namespace engine::json {

Result<Json> Parse(std::string_view text) {
  if (text.size() > kMaxDocumentBytes) {
    return Error{"a document of " + invariant::ToString(text.size()) + " bytes is larger than the " +
                 invariant::ToString(kMaxDocumentBytes) + " bytes a document may have"};
  }
  try {
    // Json::exception also covers numbers too large for a double, such as 1e999, so these come
    // back as an error value too.
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // The reason without the text read last, which may be any part of the document.
    std::string reason = e.what();
    if (auto at = reason.find("; last read: "); at != std::string::npos) reason.erase(at);
    return Error{"malformed JSON: " + reason};
  }
}

namespace detail {

// The text is not copied, so it must outlive the reader and the names that Next hands out.
FlatObjectReader::FlatObjectReader(std::string_view text) : text_(text) {}

// Nothing sets flat_ back to true, so one failure ends the walk for good. The result is false so
// that Next can return it directly.
bool FlatObjectReader::Fail() {
  flat_ = false;
  return false;
}

void FlatObjectReader::SkipSpace() {
  // These four are the only white space JSON allows; invariant::Trim also takes form feeds and
  // vertical tabs.
  while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
    ++at_;
  }
}

bool FlatObjectReader::Literal(std::string_view word) {
  // Only the prefix is compared, so "truex" passes here and is refused by the caller, which
  // expects a comma or a closing bracket next.
  if (text_.substr(at_, word.size()) != word) return false;
  at_ += word.size();
  return true;
}

bool PlainText(std::string_view text, std::size_t& at, std::string_view& out) {
  if (at >= text.size() || text[at] != '"') return false;
  auto start = ++at;
  while (at < text.size()) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    auto c = static_cast<unsigned char>(text[at]);
    if (c == '"') {
      out = text.substr(start, at - start);
      ++at;
      return true;
    }
    // Escapes, control characters and anything beyond ASCII are left to the full parser.
    if (c == '\\' || c < 0x20 || c >= 0x80) return false;
    ++at;
  }
  return false;
}

bool FlatObjectReader::String(std::string_view& text) { return PlainText(text_, at_, text); }

bool FlatObjectReader::Scalar(Json& value) {
  if (at_ >= text_.size()) return false;
  char c = text_[at_];
  if (c == '"') {
    std::string_view text;
    if (!String(text)) return false;
    value = std::string(text);
    return true;
  }
  if (Literal("true")) {
    value = true;
    return true;
  }
  if (Literal("false")) {
    value = false;
    return true;
  }
  if (Literal("null")) {
    value = nullptr;
    return true;
  }
  // A number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  auto start = at_;
  auto digits = [this] {
    auto from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ - from;
  };
  bool negative = at_ < text_.size() && text_[at_] == '-';
  if (negative) ++at_;
  auto integerStart = at_;
  auto integerDigits = digits();
  // Zero alone or before a point is fine, but "007" has three digits starting with 0 and is
  // refused, as JSON requires.
  if (integerDigits == 0 || (integerDigits > 1 && text_[integerStart] == '0')) return false;
  bool integral = true;
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    if (digits() == 0) return false;
    integral = false;
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (digits() == 0) return false;
    integral = false;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + at_;
  // As the full parser does: unsigned when not negative, signed when negative, a double otherwise
  // or when the integer does not fit.
  if (integral && !negative) {
    std::uint64_t number = 0;
    if (std::from_chars(first, last, number).ec == std::errc()) {
      value = number;
      return true;
    }
  } else if (integral) {
    std::int64_t number = 0;
    if (std::from_chars(first, last, number).ec == std::errc()) {
      value = number;
      return true;
    }
  }
  // Integers that did not fit arrive here too: 18446744073709551616 is one above the unsigned
  // maximum and becomes a double.
  auto number = invariant::ParseDouble(std::string_view(first, static_cast<std::size_t>(last - first)));
  if (!number || !std::isfinite(*number)) return false;
  value = *number;
  return true;
}

bool FlatObjectReader::Value(Json& value) {
  if (at_ < text_.size() && text_[at_] == '[') {
    ++at_;
    value = Json::array();
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    Json item;
    while (true) {
      SkipSpace();
      // Calling Scalar rather than Value keeps nested arrays out. It also refuses "[1,]", since a
      // closing bracket is no scalar.
      if (!Scalar(item)) return false;
      value.push_back(std::move(item));
      SkipSpace();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == ']') {
        ++at_;
        return true;
      }
      if (text_[at_] != ',') return false;
      ++at_;
    }
  }
  return Scalar(value);
}

// Call this until it first returns false, then ask Flat(). A further call after a complete object
// finds no text left and marks it as not flat.
bool FlatObjectReader::Next(std::string_view& name, Json& value) {
  if (!flat_) return false;
  SkipSpace();
  if (!started_) {
    started_ = true;
    if (at_ >= text_.size() || text_[at_] != '{') return Fail();
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      SkipSpace();
      // Both outcomes return false; only Flat() tells an object that ended cleanly from one with
      // text after its brace, such as "{} x".
      return at_ == text_.size() ? false : Fail();
    }
  } else {
    if (at_ >= text_.size()) return Fail();
    if (text_[at_] == '}') {
      ++at_;
      SkipSpace();
      return at_ == text_.size() ? false : Fail();
    }
    if (text_[at_] != ',') return Fail();
    ++at_;
    SkipSpace();
  }
  // A name with an escape or a non-ASCII character ends the walk, and so does a comma before the
  // closing brace.
  if (!String(name)) return Fail();
  SkipSpace();
  if (at_ >= text_.size() || text_[at_] != ':') return Fail();
  ++at_;
  SkipSpace();
  if (!Value(value)) return Fail();
  return true;
}

}  // namespace detail

}  // namespace engine::json
