// The stream ring: a vertex or index buffer written front to back and reused from its start, fenced by frame.
#include <algorithm>
#include <cstring>

#include "Internal.h"

namespace kit::detail {

using namespace kit::gl;

bool StreamRing::Create(std::size_t capacity)
{
    Destroy();
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    capacity_ = capacity;
    return buffer_ != 0;
}

void StreamRing::Destroy()
{
    DropFences();
    if (buffer_) glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    capacity_ = head_ = 0;
    lap_ = 0;
    written_ = false;
}

void StreamRing::DropFences()
{
    for (const Fence& f : fences_) glDeleteSync(f.sync);
    fences_.clear();
}

// Before bytes up to `end` of this lap are written: GL must be done with what
// the previous lap wrote there. A fence placed after that write answers it;
// fences placed before it are implied by the later one and go.
void StreamRing::WaitBefore(std::size_t end)
{
    if (lap_ == 0) return;
    auto covers = [&](const Fence& f) { return f.lap >= lap_ || f.head >= end; }; // f.lap >= lap_ - 1 here
    std::size_t drop = 0;
    while (drop < fences_.size() && fences_[drop].lap + 1 < lap_) ++drop;
    while (drop < fences_.size() && !covers(fences_[drop])) ++drop;
    for (std::size_t i = 0; i < drop; ++i) glDeleteSync(fences_[i].sync);
    fences_.erase(fences_.begin(), fences_.begin() + static_cast<std::ptrdiff_t>(drop));
    GLsync sync = nullptr;
    bool own = false;
    if (!fences_.empty()) {
        sync = fences_.front().sync;
    } else {
        // The whole lap was written since the last frame ended: wait for all of it.
        sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        own = true;
    }
    for (;;) {
        GLenum status = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
        if (status != GL_TIMEOUT_EXPIRED) break;
    }
    if (own) glDeleteSync(sync);
}

std::size_t StreamRing::Write(const void* data, std::size_t bytes, std::size_t align)
{
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    std::size_t at = (head_ + align - 1) / align * align;
    if (bytes > capacity_) {
        // A larger store: nothing reads the fresh one yet.
        DropFences();
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
        lap_ = 0;
        at = 0;
    } else if (at + bytes > capacity_) {
        ++lap_;
        at = 0;
    }
    WaitBefore(at + bytes);
    void* to = glMapBufferRange(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (to) {
        std::memcpy(to, data, bytes);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
    head_ = at + bytes;
    written_ = true;
    return at;
}

void StreamRing::Mark()
{
    if (!buffer_ || !written_) return;
    // A later fence implies the earlier ones: a few frames back are enough.
    if (fences_.size() >= 8) {
        glDeleteSync(fences_.front().sync);
        fences_.erase(fences_.begin());
    }
    fences_.push_back(Fence{glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), lap_, head_});
    written_ = false;
}

} // namespace kit::detail
