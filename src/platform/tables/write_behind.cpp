#include "platform/tables/write_behind.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace vt::tables {

WriteBehindFile::~WriteBehindFile() {
  try {
    writeHeld();
  } catch (...) {
    // the file stays as the last write left it
  }
}

void WriteBehindFile::hold(uint64_t headerBytes) {
  if (holding_) return;
  innerSize_ = inner_->size();
  headerBytes_ = headerBytes;
  holding_ = true;
}

void WriteBehindFile::release() {
  writeHeld();
  holding_ = false;
}

void WriteBehindFile::discard() {
  runs_.clear();
  held_ = 0;
  holding_ = false;
}

void WriteBehindFile::writeHeld() {
  if (runs_.empty()) return;
  std::map<uint64_t, std::string> runs = std::move(runs_);
  runs_.clear();
  held_ = 0;
  try {
    // The body first and the header last: until the header says so, the new bytes are not part
    // of the file.
    for (const auto& [at, bytes] : runs)
      if (at >= headerBytes_ && runWriter_) runWriter_(*inner_, at, bytes);
      else if (at >= headerBytes_) inner_->writeAt(at, bytes.data(), bytes.size());
    // The header's runs (a table's date, record count and change stamp) go in one write, the
    // bytes between them as the file holds them, so that a reader never finds the new count
    // beside the old stamp.
    uint64_t from = UINT64_MAX, to = 0;
    for (const auto& [at, bytes] : runs)
      if (at < headerBytes_) {
        from = std::min(from, at);
        to = std::max<uint64_t>(to, at + bytes.size());
      }
    if (from < to) {
      std::string header(size_t(to - from), '\0');
      if (from < innerSize_) inner_->readAt(from, header.data(), size_t(std::min(to, innerSize_) - from));
      for (const auto& [at, bytes] : runs)
        if (at < headerBytes_) std::memcpy(header.data() + (at - from), bytes.data(), bytes.size());
      inner_->writeAt(from, header.data(), header.size());
    }
  } catch (...) {
    holding_ = false;
    throw;
  }
  const auto& [lastAt, lastBytes] = *runs.rbegin();
  innerSize_ = std::max(innerSize_, lastAt + lastBytes.size());
}

void WriteBehindFile::writeAt(uint64_t offset, const void* data, size_t n) {
  if (!holding_) return inner_->writeAt(offset, data, n);
  if (n == 0) return;
  const auto* in = static_cast<const char*>(data);
  uint64_t end = offset + n;
  // The first run that reaches the write (overlaps it or touches its start).
  auto first = runs_.upper_bound(offset);
  if (first != runs_.begin()) {
    auto before = std::prev(first);
    if (before->first + before->second.size() >= offset) first = before;
  }
  auto last = first;
  while (last != runs_.end() && last->first <= end) {
    end = std::max<uint64_t>(end, last->first + last->second.size());
    ++last;
  }
  if (first == last) {
    runs_.emplace(offset, std::string(in, n));
    held_ += n;
    return;
  }
  if (first->first <= offset && std::next(first) == last) {
    // Within one run or growing it at its end (the usual case: appends one after another).
    std::string& run = first->second;
    const size_t at = size_t(offset - first->first);
    held_ -= run.size();
    if (run.size() < at + n) run.resize(at + n);
    std::memcpy(run.data() + at, in, n);
    held_ += run.size();
    return;
  }
  const uint64_t start = std::min(first->first, offset);
  std::string merged(size_t(end - start), '\0');
  for (auto it = first; it != last; ++it) {
    std::memcpy(merged.data() + (it->first - start), it->second.data(), it->second.size());
    held_ -= it->second.size();
  }
  std::memcpy(merged.data() + (offset - start), in, n);
  runs_.erase(first, last);
  held_ += merged.size();
  runs_.emplace(start, std::move(merged));
}

size_t WriteBehindFile::readAt(uint64_t offset, void* buffer, size_t n) {
  if (!holding_ || runs_.empty()) return inner_->readAt(offset, buffer, n);
  auto* out = static_cast<char*>(buffer);
  auto it = runs_.upper_bound(offset);
  if (it != runs_.begin()) {
    auto before = std::prev(it);
    if (before->first + before->second.size() >= offset + n) {
      // Held whole: no read of the file.
      std::memcpy(out, before->second.data() + (offset - before->first), n);
      return n;
    }
    it = before;
  }
  const uint64_t fileEnd = size();
  if (offset >= fileEnd) return 0;
  const size_t want = size_t(std::min<uint64_t>(n, fileEnd - offset));
  size_t got = offset < innerSize_ ? inner_->readAt(offset, out, want) : 0;
  if (got < want) std::memset(out + got, 0, want - got);  // a gap before held bytes reads as zeros
  for (; it != runs_.end() && it->first < offset + want; ++it) {
    const uint64_t from = std::max(offset, it->first);
    const uint64_t to = std::min<uint64_t>(offset + want, it->first + it->second.size());
    if (from < to) std::memcpy(out + (from - offset), it->second.data() + (from - it->first), size_t(to - from));
  }
  return want;
}

uint64_t WriteBehindFile::size() {
  if (!holding_) return inner_->size();
  if (runs_.empty()) return innerSize_;
  const auto& [lastAt, lastBytes] = *runs_.rbegin();
  return std::max(innerSize_, lastAt + lastBytes.size());
}

void WriteBehindFile::truncate(uint64_t length) {
  writeHeld();
  inner_->truncate(length);
  innerSize_ = length;
}

void WriteBehindFile::sync() {
  writeHeld();
  inner_->sync();
}

}  // namespace vt::tables
