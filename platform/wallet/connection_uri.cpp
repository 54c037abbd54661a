/*
 * Builds and reads "wc:" links. Format percent-encodes the bridge address so that its own "?" and
 * "&" cannot split the query, and Parse cuts the query into pairs before decoding each value, for
 * the same reason.
 */
#include "platform/wallet/connection_uri.h"

#include "engine/invariant.h"

namespace standin::wallet {
namespace {

bool IsUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (IsUnreserved(c)) {
      out.push_back(c);
    } else {
      // A char may be signed, and a byte from 0x80 up would then index before the table. ':' is
      // 0x3A and becomes "%3A".
      auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0x0f]);
    }
  }
  return out;
}

engine::Result<std::string> UrlDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      // '+' is read as a space, as in form data. UrlEncode writes a space as "%20" and a plus as
      // "%2B", so its output decodes unchanged.
      out.push_back(text[i] == '+' ? ' ' : text[i]);
      continue;
    }
    // Two digits must follow: "%4" fails because 0 + 2 reaches its size of 2, while "%41" passes
    // and gives 'A'.
    if (i + 2 >= text.size()) return engine::Error{"a cut percent escape"};
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return engine::Error{"a malformed percent escape"};
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::string ConnectionUri::Format() const {
  return "wc:" + topic + "@" + engine::invariant::ToString(version) + "?bridge=" + UrlEncode(bridge) + "&key=" + keyHex;
}

engine::Result<ConnectionUri> ConnectionUri::Parse(std::string_view text) {
  if (!text.starts_with("wc:")) return engine::Error{"the link is not a \"wc:\" URI"};
  text.remove_prefix(3);
  auto at = text.find('@');
  auto query = text.find('?');
  // In "wc:ab@1?..." at is 2 and query is 4, so the version is the 4 - 2 - 1 = 1 character between
  // them.
  if (at == std::string_view::npos || query == std::string_view::npos || at > query || at == 0) {
    return engine::Error{"the URI has no topic and version"};
  }
  ConnectionUri uri;
  uri.topic = std::string(text.substr(0, at));
  auto version = engine::invariant::ParseInt(text.substr(at + 1, query - at - 1));
  if (!version) return engine::Error{"the URI's version is not a number"};
  uri.version = static_cast<int>(*version);
  auto params = text.substr(query + 1);
  while (!params.empty()) {
    auto amp = params.find('&');
    auto pair = params.substr(0, amp);
    params = amp == std::string_view::npos ? std::string_view() : params.substr(amp + 1);
    auto eq = pair.find('=');
    // A pair without "=" is skipped. Unknown names are ignored, though their values must still
    // decode, and a repeated name keeps its last value.
    if (eq == std::string_view::npos) continue;
    auto name = pair.substr(0, eq);
    auto value = UrlDecode(pair.substr(eq + 1));
    if (!value) return engine::Error{"the URI's parameters are malformed"};
    if (name == "bridge") uri.bridge = *value;
    if (name == "key") uri.keyHex = *value;
  }
  if (uri.bridge.empty() || uri.keyHex.empty()) return engine::Error{"the URI has no bridge or no key"};
  return uri;
}

}  // namespace standin::wallet
