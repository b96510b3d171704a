#include "fuzz_inputs.h"

namespace unitrate::fuzz {

namespace {

// Reads bytes from the front of an input; past its end every byte is 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  std::string text(std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s.push_back(static_cast<char>(byte()));
    return s;
  }
  std::string rest() {
    std::string s = at_ < size_
                        ? std::string(reinterpret_cast<const char*>(data_) + at_, size_ - at_)
                        : std::string();
    at_ = size_;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void put_int32(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

constexpr std::size_t MAX_TAG = 15;
constexpr std::size_t MAX_SELECTOR = 40;

}  // namespace

// Layout: [shape] then per call [flags][metric][mode][scan][tag length][tag],
// the three numbers int32 little-endian, then the file's bytes to the end.
// shape: bit 0 a second call, bit 1 no file. flags: bits 0-1 metric,
// bits 2-3 mode, bits 4-5 scan, bit 6 tag taken as is (not wrapped).
LoadCase decode_load_case(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  LoadCase c;
  const std::uint8_t shape = in.byte();
  c.file_exists = (shape & 2) == 0;
  const int calls = 1 + (shape & 1);
  for (int i = 0; i < calls; ++i) {
    LoadCall call;
    const std::uint8_t flags = in.byte();
    call.metric = static_cast<LoadCall::Metric>(flags & 3);
    call.mode = static_cast<LoadCall::Mode>((flags >> 2) & 3);
    call.scan = static_cast<LoadCall::Scan>((flags >> 4) & 3);
    call.wrap_header_tag = (flags & 0x40) == 0;
    call.raw_metric = in.int32();
    call.raw_mode = in.int32();
    call.raw_scan = in.int32();
    call.tag = in.text(in.byte() % (MAX_TAG + 1));
    c.calls.push_back(std::move(call));
  }
  c.file = in.rest();
  return c;
}

std::string encode_load_case(const LoadCase& c) {
  std::string out;
  out.push_back(static_cast<char>((c.calls.size() > 1 ? 1 : 0) | (c.file_exists ? 0 : 2)));
  for (std::size_t i = 0; i < c.calls.size() && i < 2; ++i) {
    const LoadCall& call = c.calls[i];
    out.push_back(
        static_cast<char>(static_cast<int>(call.metric) | (static_cast<int>(call.mode) << 2) |
                          (static_cast<int>(call.scan) << 4) | (call.wrap_header_tag ? 0 : 0x40)));
    put_int32(out, call.raw_metric);
    put_int32(out, call.raw_mode);
    put_int32(out, call.raw_scan);
    const std::string tag = call.tag.substr(0, MAX_TAG);
    out.push_back(static_cast<char>(tag.size()));
    out += tag;
  }
  return out + c.file;
}

// Layout: category, code, subcategory as int32 little-endian, then four
// times [length][bytes].
LookupQuery decode_lookup_query(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  LookupQuery q;
  q.category = in.int32();
  q.code = in.int32();
  q.subcategory = in.int32();
  for (std::string& s : q.selectors) s = in.text(in.byte() % (MAX_SELECTOR + 1));
  return q;
}

std::string encode_lookup_query(const LookupQuery& q) {
  std::string out;
  put_int32(out, q.category);
  put_int32(out, q.code);
  put_int32(out, q.subcategory);
  for (const std::string& s : q.selectors) {
    const std::string t = s.substr(0, MAX_SELECTOR);
    out.push_back(static_cast<char>(t.size()));
    out += t;
  }
  return out;
}

}  // namespace unitrate::fuzz
