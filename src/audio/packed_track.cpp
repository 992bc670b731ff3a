#include "audio/packed_track.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>

namespace quorvex {

namespace {

constexpr unsigned channels = 2;

// The packed bytes as a file in memory: written, and written over where the packer goes
// back to fill in the track's length.
struct Sink {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    NewCacheFile* file = nullptr;  // or written straight to this file
};

FLAC__StreamEncoderWriteStatus put(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                   uint32_t, void* self) {
    Sink& s = *static_cast<Sink*>(self);
    if (s.file) {
        if (!s.file->write(buffer, bytes)) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        s.at += bytes;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    if (s.at + bytes > s.bytes.size()) s.bytes.resize(s.at + bytes);
    std::memcpy(s.bytes.data() + s.at, buffer, bytes);
    s.at += bytes;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}
FLAC__StreamEncoderSeekStatus put_seek(const FLAC__StreamEncoder*, FLAC__uint64 to, void* self) {
    Sink& s = *static_cast<Sink*>(self);
    if (s.file) {
        if (!s.file->seek(to)) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        s.at = static_cast<std::size_t>(to);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }
    if (to > s.bytes.size()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    s.at = static_cast<std::size_t>(to);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}
FLAC__StreamEncoderTellStatus put_tell(const FLAC__StreamEncoder*, FLAC__uint64* at, void* self) {
    *at = static_cast<const Sink*>(self)->at;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// Where a kept file's bytes are let go behind the reader and asked for ahead of it.
constexpr std::size_t release_step = 256 * 1024;

class FlacReader final : public TrackReader {
public:
    // With `kept`, the bytes are a file's: those read are let go behind the reader, so
    // playing a track never gathers it in memory. With `checked`, the stream's own
    // fingerprint of its samples is checked when it is read to its end.
    FlacReader(const std::uint8_t* bytes, std::size_t size, std::size_t frames, const CachedBytes* kept,
               bool checked = false)
        : bytes_(bytes), size_(size), frames_(frames), kept_(kept) {
        decoder_ = FLAC__stream_decoder_new();
        if (decoder_ && checked) FLAC__stream_decoder_set_md5_checking(decoder_, true);
        if (decoder_ && FLAC__stream_decoder_init_stream(decoder_, &get, &get_seek, &get_tell, &get_length, &at_end,
                                                          &got, nullptr, &failed,
                                                          this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            FLAC__stream_decoder_delete(decoder_);
            decoder_ = nullptr;
        }
    }
    ~FlacReader() override {
        if (decoder_) FLAC__stream_decoder_delete(decoder_);
        release(size_);
    }
    FlacReader(const FlacReader&) = delete;
    FlacReader& operator=(const FlacReader&) = delete;

    bool seek(std::size_t frame) override {
        if (!decoder_ || frame >= frames_) return false;
        if (frame == next_) return true;
        pending_.clear();
        taken_ = 0;
        if (!FLAC__stream_decoder_seek_absolute(decoder_, frame)) {
            // A failed seek leaves the decoder stuck until it is flushed.
            FLAC__stream_decoder_flush(decoder_);
            pending_.clear();
            return false;
        }
        next_ = frame;
        return true;
    }

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        std::size_t done = 0;
        while (done < frames && decoder_) {
            const std::size_t have = pending_.size() / channels - taken_;
            if (have == 0) {
                pending_.clear();
                taken_ = 0;
                if (next_ >= frames_) break;
                // The stream's header comes before its first block: go on to a block.
                while (pending_.empty() && FLAC__stream_decoder_process_single(decoder_) &&
                       FLAC__stream_decoder_get_state(decoder_) != FLAC__STREAM_DECODER_END_OF_STREAM) {
                }
                if (pending_.empty()) break;
                continue;
            }
            const std::size_t n = std::min(have, frames - done);
            std::copy_n(pending_.data() + taken_ * channels, n * channels, out + done * channels);
            taken_ += n;
            done += n;
            next_ += n;
        }
        return done;
    }

    // True when the whole stream was read, with nothing damaged, nothing after its last
    // block and its samples matching the fingerprint it was written with.
    bool finish_checked() {
        if (!decoder_ || failed_ || next_ != frames_) return false;
        // The last block read is the stream's last: no more frames, and no bytes after it.
        FLAC__uint64 end = 0;
        if (!FLAC__stream_decoder_get_decode_position(decoder_, &end) || end != size_) return false;
        const bool same = FLAC__stream_decoder_finish(decoder_);
        return same && !failed_;
    }

private:
    // A kept file's bytes before `to` go back to the file, unless they were let go already.
    void release(std::size_t to) {
        if (!kept_) return;
        to = std::min(to, size_);
        if (to <= released_) return;
        kept_->let_go(released_, to);
        released_ = to;
        // And the next stretch is read from the disk before the audio thread needs it.
        if (to < size_) kept_->fetch_ahead(to, std::min(size_, to + release_step));
    }

    static FLAC__StreamDecoderReadStatus get(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                             void* self) {
        auto& r = *static_cast<FlacReader*>(self);
        const std::size_t n = std::min(*bytes, r.size_ - r.at_);
        std::memcpy(buffer, r.bytes_ + r.at_, n);
        r.at_ += n;
        *bytes = n;
        if (r.kept_ && r.at_ >= r.released_ + 2 * release_step) r.release(r.at_ - release_step);
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    static FLAC__StreamDecoderSeekStatus get_seek(const FLAC__StreamDecoder*, FLAC__uint64 to, void* self) {
        auto& r = *static_cast<FlacReader*>(self);
        if (to > r.size_) return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        r.at_ = static_cast<std::size_t>(to);
        // Going back, what lies ahead is read (and so held) again.
        r.released_ = std::min(r.released_, r.at_);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }
    static FLAC__StreamDecoderTellStatus get_tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* self) {
        *at = static_cast<const FlacReader*>(self)->at_;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus get_length(const FLAC__StreamDecoder*, FLAC__uint64* length, void* self) {
        *length = static_cast<const FlacReader*>(self)->size_;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool at_end(const FLAC__StreamDecoder*, void* self) {
        const auto& r = *static_cast<const FlacReader*>(self);
        return r.at_ >= r.size_;
    }
    static FLAC__StreamDecoderWriteStatus got(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* self) {
        auto& r = *static_cast<FlacReader*>(self);
        const unsigned n = frame->header.blocksize;
        const unsigned ch = frame->header.channels;
        // What is still waiting is what a seek asked for; a new block replaces it.
        r.pending_.resize(static_cast<std::size_t>(n) * channels);
        r.taken_ = 0;
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < channels; ++c)
                r.pending_[i * channels + c] = static_cast<std::int16_t>(buffer[std::min(c, ch - 1)][i]);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void failed(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) {
        static_cast<FlacReader*>(self)->failed_ = true;
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t frames_;
    const CachedBytes* kept_;
    std::size_t released_ = 0;  // a kept file's bytes before this are let go
    bool failed_ = false;       // the decoder met a damaged block
    FLAC__StreamDecoder* decoder_ = nullptr;
    std::size_t at_ = 0;                 // the next byte the decoder reads
    std::vector<std::int16_t> pending_;  // the block unpacked last
    std::size_t taken_ = 0;              // frames of it already read
    std::size_t next_ = 0;               // the frame `read` gives next
};

}  // namespace

struct FlacTrack::Writer::Impl {
    FLAC__StreamEncoder* encoder = nullptr;
    Sink sink;
    std::size_t frames = 0;
    bool ok = false;
    std::vector<FLAC__int32> wide;
};

FlacTrack::Writer::Writer(NewCacheFile* file) : impl_(std::make_unique<Impl>()) {
    Impl& i = *impl_;
    i.sink.file = file;
    i.encoder = FLAC__stream_encoder_new();
    if (!i.encoder) return;
    FLAC__stream_encoder_set_channels(i.encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(i.encoder, 16);
    FLAC__stream_encoder_set_sample_rate(i.encoder, 44100);
    FLAC__stream_encoder_set_compression_level(i.encoder, 5);
    // No seek table: a track is picked up anywhere by a search through the bytes in memory.
    i.ok = FLAC__stream_encoder_init_stream(i.encoder, &put, &put_seek, &put_tell, nullptr, &i.sink) ==
           FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

FlacTrack::Writer::~Writer() {
    if (impl_->encoder) FLAC__stream_encoder_delete(impl_->encoder);
}

bool FlacTrack::Writer::write(const std::int16_t* interleaved, std::size_t frames) {
    Impl& i = *impl_;
    if (!i.ok) return false;
    i.wide.assign(interleaved, interleaved + frames * channels);
    i.ok = FLAC__stream_encoder_process_interleaved(i.encoder, i.wide.data(), static_cast<unsigned>(frames));
    i.frames += frames;
    return i.ok;
}

bool FlacTrack::Writer::close() {
    Impl& i = *impl_;
    if (!i.ok || i.frames == 0) return false;
    i.ok = FLAC__stream_encoder_finish(i.encoder);
    return i.ok;
}

std::unique_ptr<FlacTrack> FlacTrack::Writer::finish() {
    Impl& i = *impl_;
    if (i.sink.file || !close()) return nullptr;
    i.sink.bytes.shrink_to_fit();
    return std::unique_ptr<FlacTrack>(new FlacTrack(std::move(i.sink.bytes), i.frames));
}

std::unique_ptr<TrackReader> FlacTrack::open() const {
    return std::make_unique<FlacReader>(bytes_.data(), bytes_.size(), frames_, nullptr);
}

std::unique_ptr<TrackReader> open_packed(const CachedBytes& bytes, std::size_t frames) {
    return std::make_unique<FlacReader>(bytes.data(), bytes.size(), frames, &bytes);
}

bool packed_intact(const CachedBytes& bytes, std::size_t frames, const std::atomic<bool>& stop) {
    FlacReader reader(bytes.data(), bytes.size(), frames, &bytes, true);
    std::vector<std::int16_t> piece(2 * 4096);
    while (reader.read(piece.data(), 4096) == 4096)
        if (stop.load(std::memory_order_relaxed)) return false;
    return reader.finish_checked();
}

}  // namespace quorvex
