// The daemon protocol's serializer and framing, shared by client and daemon.
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/daemon/protocol.h"

namespace platform::daemon {
namespace {

constexpr int kMaxFds = 3;

const char* const kNames[] = {
#define KV_DAEMON_NAME(name) #name,
    KV_DAEMON_REQUESTS(KV_DAEMON_NAME)
#undef KV_DAEMON_NAME
};

template <typename T>
void PutLittleEndian(std::string& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
}

template <typename T>
T GetLittleEndian(const char* bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return static_cast<T>(value);
}

// Reads exactly `size` bytes, collecting descriptors that arrive on the way.
bool ReceiveAll(int socket, char* buffer, size_t size, int* fds, int* fdCount) {
  size_t done = 0;
  while (done < size) {
    iovec io{buffer + done, size - done};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
        if (fds && fdCount && *fdCount < kMaxFds) {
          fds[(*fdCount)++] = fd;
        } else {
          close(fd);
        }
      }
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

const char* RequestName(uint16_t kind) {
  return kind < static_cast<uint16_t>(Request::Count) ? kNames[kind] : "?";
}

Writer& Writer::U16(uint16_t value) {
  PutLittleEndian(data_, value);
  return *this;
}

Writer& Writer::U32(uint32_t value) {
  PutLittleEndian(data_, value);
  return *this;
}

Writer& Writer::I64(int64_t value) {
  PutLittleEndian(data_, value);
  return *this;
}

Writer& Writer::String(std::string_view utf8) {
  U32(static_cast<uint32_t>(utf8.size()));
  data_.append(utf8);
  return *this;
}

Writer& Writer::Bytes(std::string_view bytes) { return String(bytes); }

bool Reader::Take(size_t count, const char** out) {
  if (!ok_ || data_.size() - position_ < count) {
    ok_ = false;
    return false;
  }
  *out = data_.data() + position_;
  position_ += count;
  return true;
}

uint16_t Reader::U16() {
  const char* bytes;
  return Take(2, &bytes) ? GetLittleEndian<uint16_t>(bytes) : 0;
}

uint32_t Reader::U32() {
  const char* bytes;
  return Take(4, &bytes) ? GetLittleEndian<uint32_t>(bytes) : 0;
}

int64_t Reader::I64() {
  const char* bytes;
  return Take(8, &bytes) ? GetLittleEndian<int64_t>(bytes) : 0;
}

std::string Reader::String() {
  const uint32_t size = U32();
  const char* bytes;
  return Take(size, &bytes) ? std::string(bytes, size) : std::string();
}

bool SendFrame(int socket, const std::string& message, const int* fds, int fdCount) {
  std::string frame;
  PutLittleEndian(frame, static_cast<uint32_t>(message.size()));
  frame += message;
  size_t done = 0;
  while (done < frame.size()) {
    iovec io{frame.data() + done, frame.size() - done};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    if (done == 0 && fds && fdCount > 0) {
      header.msg_control = control;
      header.msg_controllen = CMSG_SPACE(sizeof(int) * fdCount);
      cmsghdr* c = CMSG_FIRSTHDR(&header);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int) * fdCount);
      std::memcpy(CMSG_DATA(c), fds, sizeof(int) * fdCount);
    }
    const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

bool ReceiveFrame(int socket, std::string* message, int* fds, int* fdCount) {
  if (fdCount) *fdCount = 0;
  char length[4];
  if (!ReceiveAll(socket, length, 4, fds, fdCount)) return false;
  const uint32_t size = GetLittleEndian<uint32_t>(length);
  if (size > kMaxFrameSize) return false;
  message->resize(size);
  return ReceiveAll(socket, message->data(), size, fds, fdCount);
}

void SpinUntilReadable(int socket, std::chrono::microseconds spin) {
  const auto end = std::chrono::steady_clock::now() + spin;
  char byte;
  while (recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN &&
         std::chrono::steady_clock::now() < end) {
    sched_yield();
  }
}

}  // namespace platform::daemon
