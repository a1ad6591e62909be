/*
 * Judges a sound file from its header fields without decoding any audio. checkSoundFile opens the
 * file, looks at its first 12 bytes and hands the open descriptor to the WAV or the Ogg check,
 * both of which read at absolute offsets and so share no file position. The WAV check refuses a
 * file whose chunks it can't follow, while the Ogg check passes one whose headers it can't read.
 * The reason string is written only on a refusal.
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

namespace engine {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 44 AC 00 00
// in hex gives 44100 from le32.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// pread may deliver fewer bytes than asked, hence the loop. End of file counts as failure, so true
// means that buf holds all n bytes.
bool readAt(int fd, uint64_t at, uint8_t* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, n - done, off_t(at + done));
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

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
    // Starts after "RIFF", the size and "WAVE". The condition leaves room for a chunk's 8-byte
    // head, which also keeps size - body below from wrapping.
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
            if (bits < 1 || bits > 64) {
                why = std::to_string(bits) + " bits a sample";
                return false;
            }
            haveFormat = true;
        } else if (!std::memcmp(head, "data", 4)) {
            // The length is divided by rate, channels and bits, which are still 0 until a format
            // chunk was accepted.
            if (!haveFormat) {
                why = "data before its format";
                return false;
            }
            // The header may claim more data than the file holds, so the smaller count is used. At
            // 44100 Hz, 2 channels and 16 bits, 176400 bytes make 1 second.
            const uint64_t bytes = std::min(len, size - body);
            return checkLength(double(bytes) * 8 / (double(rate) * channels * bits), l, why);
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 6.
        at = body + len + (len & 1);
    }
    why = haveFormat ? "no data" : "no format";
    return false;
}

bool checkVorbis(int fd, uint64_t size, const SoundLimits& l, std::string& why) {
    // the first page holds the identification header: "\x01vorbis", version, channels, rate
    uint8_t page[27 + 255];
    if (size < 27 || !readAt(fd, 0, page, 27)) return true;
    // The segment count is one byte, so the table of at most 255 entries fits in page; the packet
    // starts right after it.
    const uint32_t segments = page[26];
    if (!readAt(fd, 27, page + 27, segments)) return true;
    uint8_t id[16];
    if (!readAt(fd, 27 + segments, id, sizeof id) || std::memcmp(id, "\x01vorbis", 7) != 0) return true;  // not Vorbis
    const uint32_t channels = id[11], rate = le32(id + 12);
    if (!checkFormat(rate, channels, l, why)) return false;
    // the length: the last page's granule position, in samples
    const uint64_t tail = std::min<uint64_t>(size, 65536);
    std::vector<uint8_t> end(tail);
    if (!readAt(fd, size - tail, end.data(), tail)) return true;
    // Searches backwards for the last page, starting where a 27-byte page header still fits. An
    // Ogg page is shorter than 64 KiB, so the tail can hold a whole one.
    for (size_t i = tail >= 27 ? tail - 27 + 1 : 0; i-- > 0;) {
        if (!std::memcmp(&end[i], "OggS", 4)) {
            const uint64_t granule = le64(&end[i + 6]);
            if (granule == ~uint64_t(0)) break;  // no position on that page
            return checkLength(double(granule) / rate, l, why);
        }
    }
    return true;
}

}  // namespace

bool checkSoundFile(const std::string& file, const SoundLimits& limits, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = "not a regular file";
    uint8_t magic[12];
    if (ok && st.st_size >= 12 && readAt(fd, 0, magic, sizeof magic)) {
        const uint64_t size = uint64_t(st.st_size);
        if (!std::memcmp(magic, "RIFF", 4) && !std::memcmp(magic + 8, "WAVE", 4)) ok = checkWav(fd, size, limits, why);
        else if (!std::memcmp(magic, "OggS", 4)) ok = checkVorbis(fd, size, limits, why);
    }
    ::close(fd);
    return ok;
}

}  // namespace engine
