/*
 * Decides from a sound file's content whether it may be decoded. checkSoundFile opens the file
 * once, and the later steps read that same descriptor with pread, so none depends on where another
 * stopped. The first bytes pick a kind; a WAV's chunks or an Ogg's first and last pages are then
 * checked by hand, while an MP3 goes straight on. checkStream has the last word through FFmpeg.
 * The first refusal ends the chain and leaves its reason in `why`.
 */
#include "engine/audio/SoundFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/base/log.h"
#include "engine/video/MediaStream.h"

namespace engine {

namespace {

// The cast comes before the shift because 2 << 30 does not fit a 32-bit int. A file of exactly
// this size still passes.
constexpr uint64_t kMaxFileBytes = uint64_t(2) << 30;

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters: 44 AC
// gives 0xAC44, or 44100.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// True only when all `n` bytes were read. pread may return fewer than asked, so the loop goes on
// from `done`; a file that ends early counts as failure.
bool readAt(int fd, uint64_t at, uint8_t* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, n - done, off_t(at + done));
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

// Both ranges include their ends. Callers divide by the rate and channel count afterwards, so this
// has to come first to keep zeros out.
bool checkFormat(uint32_t rate, uint32_t channels, const SoundLimits& l, std::string& why) {
    if (channels < 1 || channels > uint32_t(l.maxChannels)) {
        why = std::to_string(channels) + " channels";
        return false;
    }
    if (rate < uint32_t(l.minRate) || rate > uint32_t(l.maxRate)) {
        why = "sample rate " + std::to_string(rate) + " Hz";
        return false;
    }
    return true;
}

bool checkLength(double seconds, const SoundLimits& l, std::string& why) {
    if (seconds > l.maxSeconds) {
        why = "length " + std::to_string(long(seconds)) + " s";
        return false;
    }
    return true;
}

bool checkWav(int fd, uint64_t size, const SoundLimits& l, std::string& why) {
    bool haveFormat = false;
    uint32_t rate = 0, channels = 0, bits = 0;
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE". Positions are 64-bit, so a
    // 32-bit length near 4 GB cannot wrap `at` backwards; it ends the loop instead.
    for (uint64_t at = 12; at + 8 <= size;) {
        uint8_t head[8];
        if (!readAt(fd, at, head, 8)) break;
        const uint64_t len = le32(head + 4);
        const uint64_t body = at + 8;
        if (!std::memcmp(head, "fmt ", 4)) {
            uint8_t f[16];
            if (len < 16 || !readAt(fd, body, f, 16)) {
                why = "a short format chunk";
                return false;
            }
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            if (!checkFormat(rate, channels, l, why)) return false;
            // Zero bits would make the division for the length below meaningless.
            if (bits < 1 || bits > 64) {
                why = std::to_string(bits) + " bits a sample";
                return false;
            }
            haveFormat = true;
        } else if (!std::memcmp(head, "data", 4)) {
            if (!haveFormat) {
                why = "data before its format";
                return false;
            }
            // The header may claim more than the file holds, so the smaller count is taken; `body`
            // is at most `size` by the loop's condition. For 16-bit stereo at 44100 Hz, 176400
            // bytes give 176400 * 8 / (44100 * 2 * 16) = 1 s.
            const uint64_t bytes = std::min(len, size - body);
            return checkLength(double(bytes) * 8 / (double(rate) * channels * bits), l, why);
        }
        // Chunks are padded to an even length: one at 12 with 5 bytes of data has its body at 20,
        // and the next starts at 26.
        at = body + len + (len & 1);
    }
    why = haveFormat ? "no data" : "no format";
    return false;
}

// True here means only that nothing was found to refuse. Pages that cannot be read or are not
// Vorbis are left to checkStream.
bool checkVorbis(int fd, uint64_t size, const SoundLimits& l, std::string& why) {
    // the first page holds the identification header: "\x01vorbis", version, channels, rate
    uint8_t page[27 + 255];
    if (size < 27 || !readAt(fd, 0, page, 27)) return true;
    // The count is one byte, at most 255, so the segment table fits in `page`. The first packet
    // starts right after that table.
    const uint32_t segments = page[26];
    if (!readAt(fd, 27, page + 27, segments)) return true;
    uint8_t id[16];
    if (!readAt(fd, 27 + segments, id, sizeof id) || std::memcmp(id, "\x01vorbis", 7) != 0) return true;  // not Vorbis
    // Seven marker bytes and a four-byte version put the channels at 11 and the rate at 12.
    const uint32_t channels = id[11], rate = le32(id + 12);
    if (!checkFormat(rate, channels, l, why)) return false;
    // the length: the last page's granule position, in samples
    const uint64_t tail = std::min<uint64_t>(size, 65536);
    std::vector<uint8_t> end(tail);
    if (!readAt(fd, size - tail, end.data(), tail)) return true;
    // Searches backwards, so the last page header wins. The first `i` tried is tail - 27, which
    // leaves room for a whole header and keeps the granule read at i + 6 inside the buffer.
    for (size_t i = tail >= 27 ? tail - 27 + 1 : 0; i-- > 0;) {
        if (!std::memcmp(&end[i], "OggS", 4)) {
            const uint64_t granule = le64(&end[i + 6]);
            if (granule == ~uint64_t(0)) break;  // no position on that page
            return checkLength(double(granule) / rate, l, why);
        }
    }
    return true;
}

enum class Kind { None, Wav, Ogg, Mp3 };

// The type the mixer will see in the first bytes (it reads them the same way).
Kind kindOf(const uint8_t* m, size_t n) {
    if (n >= 12 && !std::memcmp(m, "RIFF", 4) && !std::memcmp(m + 8, "WAVE", 4)) return Kind::Wav;
    if (n >= 4 && !std::memcmp(m, "OggS", 4)) return Kind::Ogg;
    if (n >= 3 && !std::memcmp(m, "ID3", 3)) return Kind::Mp3;
    // The mask drops the lowest bit, so FF FA and FF FB both match, while FF F3 does not.
    if (n >= 2 && m[0] == 0xFF && (m[1] & 0xFE) == 0xFA) return Kind::Mp3;  // an MPEG-1 layer III frame
    return Kind::None;
}

// Kind::None would fall through to "mp3", but checkSoundFile refuses it before checkStream is
// called.
const char* demuxerOf(Kind k) { return k == Kind::Wav ? "wav" : k == Kind::Ogg ? "ogg" : "mp3"; }

// The container alone does not settle the codec: an Ogg file can also carry Opus or FLAC, which
// are refused here.
bool codecFits(Kind k, AVCodecID id) {
    switch (k) {
        case Kind::Wav:
            return id == AV_CODEC_ID_PCM_U8 || id == AV_CODEC_ID_PCM_S16LE || id == AV_CODEC_ID_PCM_S24LE ||
                   id == AV_CODEC_ID_PCM_S32LE || id == AV_CODEC_ID_PCM_F32LE || id == AV_CODEC_ID_PCM_F64LE ||
                   id == AV_CODEC_ID_PCM_ALAW || id == AV_CODEC_ID_PCM_MULAW || id == AV_CODEC_ID_ADPCM_IMA_WAV ||
                   id == AV_CODEC_ID_ADPCM_MS;
        case Kind::Ogg:
            return id == AV_CODEC_ID_VORBIS;
        case Kind::Mp3:
            return id == AV_CODEC_ID_MP3;
        case Kind::None:
            break;
    }
    return false;
}

// FFmpeg reads the descriptor the checks opened, so what it sees is what was checked.
struct FdReader {
    int fd = -1;
    int64_t size = 0, at = 0;
};

int readPacket(void* opaque, uint8_t* buf, int n) {
    auto* r = static_cast<FdReader*>(opaque);
    if (r->at >= r->size) return AVERROR_EOF;
    // Capped at the size taken at the start, so data appended to the file meanwhile is not read.
    const ssize_t got = ::pread(r->fd, buf, size_t(std::min<int64_t>(n, r->size - r->at)), off_t(r->at));
    if (got <= 0) return got == 0 ? AVERROR_EOF : AVERROR(EIO);
    r->at += got;
    return int(got);
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<FdReader*>(opaque);
    // AVSEEK_SIZE asks for the size and must not move the position.
    if (whence & AVSEEK_SIZE) return r->size;
    int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: to = r->at + offset; break;
        case SEEK_END: to = r->size + offset; break;
        default: return -1;
    }
    if (to < 0) return -1;
    r->at = to;
    return to;
}

// Checks the stream FFmpeg's demuxer finds: codec, rate, channels and length.
bool checkStream(int fd, uint64_t size, Kind kind, const SoundLimits& l, std::string& why) {
    const QuietLibraryLines quiet;  // the refusal is the one line a damaged sound gets
    FdReader reader{fd, int64_t(size), 0};
    constexpr int kBuffer = 32768;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBuffer, 0, &reader, readPacket, nullptr, seekTo) : nullptr;
    if (!io) {
        av_free(buffer);
        why = "out of memory";
        return false;
    }
    AVFormatContext* fmt = avformat_alloc_context();
    bool ok = false;
    // Runs once; each `break` leads to the shared cleanup below with `ok` still false.
    do {
        if (!fmt) {
            why = "out of memory";
            break;
        }
        fmt->pb = io;
        fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        // PCM in WAV is probed for a compressed stream inside (S/PDIF: AC-3 and DTS bursts come
        // every 2 to 8 kB); every probe runs over all the data read so far
        fmt->probesize = kind == Kind::Wav ? 1 << 15 : 1 << 20;
        fmt->max_analyze_duration = 5 * AV_TIME_BASE;
        int r = avformat_open_input(&fmt, nullptr, av_find_input_format(demuxerOf(kind)), nullptr);
        if (r < 0) {  // fmt is freed
            why = "damaged (" + avErrorText(r) + ")";
            break;
        }
        if ((r = avformat_find_stream_info(fmt, nullptr)) < 0) {
            why = "damaged (" + avErrorText(r) + ")";
            break;
        }
        // The count is tested first, so streams[0] is touched only when it exists.
        if (fmt->nb_streams != 1 || fmt->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            why = std::to_string(fmt->nb_streams) + " streams";
            break;
        }
        const AVStream* st = fmt->streams[0];
        const AVCodecParameters* par = st->codecpar;
        if (!codecFits(kind, par->codec_id)) {
            why = std::string("codec ") + avcodec_get_name(par->codec_id);
            break;
        }
        // Negative values become 0, so the casts cannot turn them into huge numbers.
        if (!checkFormat(uint32_t(std::max(0, par->sample_rate)), uint32_t(std::max(0, par->ch_layout.nb_channels)), l,
                         why))
            break;
        double seconds = st->duration != AV_NOPTS_VALUE ? st->duration * av_q2d(st->time_base) : 0;
        if (kind == Kind::Wav) {
            // the mixer reads what the file holds, whatever its header says
            const int64_t bitRate = par->bit_rate > 0 ? par->bit_rate
                                                      : int64_t(par->bits_per_coded_sample) * par->sample_rate *
                                                            par->ch_layout.nb_channels;
            if (bitRate <= 0) {
                why = "no bit rate";
                break;
            }
            // Counts the whole file, headers included, and keeps the longer result: 10584000 bytes
            // at 1411200 bits a second make 60 s, even if the header says 1 s.
            seconds = std::max(seconds, double(size) * 8 / double(bitRate));
        } else {
            // headers can lie: the length is where the last packet ends, counted up to the limit
            AVPacket* pkt = av_packet_alloc();
            const double tb = av_q2d(st->time_base);
            // Stops at the first packet that ends past the limit, so an overlong file is not read
            // to its end. In a Vorbis stream at 44100 Hz, pts 441000 plus duration 1024 ends at
            // about 10.02 s.
            while (pkt && seconds <= l.maxSeconds && av_read_frame(fmt, pkt) >= 0) {
                if (pkt->pts != AV_NOPTS_VALUE) seconds = std::max(seconds, (pkt->pts + pkt->duration) * tb);
                av_packet_unref(pkt);
            }
            av_packet_free(&pkt);
            if (seconds > l.maxSeconds) {  // counted no further
                why = "longer than " + std::to_string(long(l.maxSeconds)) + " s";
                break;
            }
        }
        ok = checkLength(seconds, l, why);
    } while (false);
    // The format context uses `io`, so it is closed first; with custom I/O it leaves `io` to us.
    // FFmpeg may have replaced the buffer, hence io->buffer is freed and not `buffer`.
    avformat_close_input(&fmt);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return ok;
}

}  // namespace

const SoundLimits kEffectLimits{8000, 192000, 8, 600};
const SoundLimits kMusicLimits{8000, 192000, 8, 3 * 3600};

bool checkSoundFile(const std::string& file, const SoundLimits& limits, std::string& why) {
    // O_NONBLOCK: a FIFO without a writer must not hold the game; it is refused below
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    // fstat asks about the open descriptor, not the path, so a file swapped in under that name
    // later changes nothing.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = "not a regular file";
    const uint64_t size = ok ? uint64_t(st.st_size) : 0;
    if (ok && size > kMaxFileBytes) {
        why = "larger than 2 GB";
        ok = false;
    }
    uint8_t magic[12] = {0};
    // Short files pass only the bytes they have. An empty one reads zero bytes successfully and
    // still becomes Kind::None.
    const Kind kind = ok && readAt(fd, 0, magic, std::min<uint64_t>(size, sizeof magic))
                          ? kindOf(magic, size_t(std::min<uint64_t>(size, sizeof magic)))
                          : Kind::None;
    if (ok && kind == Kind::None) {
        why = "not a WAV, Ogg Vorbis or MP3 file";
        ok = false;
    }
    // the WAV chunks are walked as the mixer walks them, then the demuxer looks at the stream
    if (ok && kind == Kind::Wav) ok = checkWav(fd, size, limits, why);
    if (ok && kind == Kind::Ogg) ok = checkVorbis(fd, size, limits, why);
    if (ok) ok = checkStream(fd, size, kind, limits, why);
    ::close(fd);
    return ok;
}

}  // namespace engine
