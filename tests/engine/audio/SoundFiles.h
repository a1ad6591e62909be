// Sound files written by the tests: good ones and damaged or hostile ones, built byte by byte.
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace soundfiles {

inline void put16(std::ostream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

inline void put32(std::ostream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

inline void putBE32(std::ostream& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.write(b, 4);
}

// 16-bit PCM WAV with a quiet 440 Hz tone (header fields as given, for damaged ones).
inline void writeWav(const std::string& path, double seconds, uint32_t rate = 22050, uint16_t channels = 1) {
    const uint32_t samples = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * 2 * channels);     // byte rate
    put16(out, uint16_t(2 * channels));  // block align
    put16(out, 16);                      // bits per sample
    out.write("data", 4);
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(1000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// An MP3 of silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, joint stereo): 26.1 ms each.
inline void writeMp3(const std::string& path, double seconds) {
    const long frames = std::lround(seconds * 44100 / 1152);
    std::string frame(417, '\0');
    frame[0] = char(0xFF), frame[1] = char(0xFB), frame[2] = char(0x90), frame[3] = char(0x64);
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < frames; ++i) out.write(frame.data(), long(frame.size()));
}

// One Ogg page holding one packet (with its checksum, as demuxers want it).
inline void writeOggPage(std::ostream& out, const std::string& packet, uint8_t flags, uint64_t granule, uint32_t seq) {
    std::string page("OggS", 4);
    page += char(0);
    page += char(flags);
    for (int i = 0; i < 8; ++i) page += char(granule >> (8 * i));
    page += std::string("\x2a\0\0\0", 4);  // serial
    for (int i = 0; i < 4; ++i) page += char(seq >> (8 * i));
    page += std::string(4, '\0');          // checksum, filled below
    std::string lacing;
    size_t left = packet.size();
    while (left >= 255) lacing += char(255), left -= 255;
    lacing += char(left);
    page += char(lacing.size());
    page += lacing + packet;
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= uint32_t(c) << 24;
        for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) page[22 + i] = char(crc >> (8 * i));
    out.write(page.data(), long(page.size()));
}

// An Ogg Opus stream's first two pages: 48 kHz stereo, claiming 55 minutes.
inline void writeOpus(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string head("OpusHead", 8);
    head += char(1);                                       // version
    head += char(2);                                       // channels
    head += std::string("\x38\x01", 2);                    // pre-skip 312
    head += std::string("\x80\xbb\0\0", 4);                // 48000 Hz
    head += std::string("\0\0\0", 3);                      // gain, mapping family 0
    writeOggPage(out, head, 0x02, 0, 0);
    writeOggPage(out, std::string("OpusTags\0\0\0\0\0\0\0\0", 16), 0x00, 0, 1);
    writeOggPage(out, std::string("\xfc\xff\xfe", 3), 0x04, uint64_t(55) * 60 * 48000, 2);
}

// A FLAC stream header at 1 Hz, mono, 16 bits, claiming 2^35 samples, and no frames.
inline void writeFlac(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write("fLaC", 4);
    out.write("\x80\0\0\x22", 4);  // last block, STREAMINFO, 34 bytes
    const unsigned char info[18] = {0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0,
                                    // 20 bits of rate (1), 3 of channels - 1, 5 of bits - 1, 36 of samples
                                    0x00, 0x00, 0x10, 0xF8, 0x00, 0x00, 0x00, 0x00};
    out.write(reinterpret_cast<const char*>(info), sizeof info);
    out.write(std::string(16, '\0').data(), 16);  // MD5
}

// An AIFF at 2 Hz, mono, 16 bits, with a few samples.
inline void writeAiff(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write("FORM", 4);
    putBE32(out, 4 + 26 + 16 + 8);
    out.write("AIFFCOMM", 8);
    putBE32(out, 18);
    out.write("\0\x01", 2);                              // channels
    putBE32(out, 4);                                     // frames
    out.write("\0\x10", 2);                              // bits
    out.write("\x40\x00\x80\0\0\0\0\0\0\0", 10);         // 2.0 as an 80-bit float
    out.write("SSND", 4);
    putBE32(out, 16);
    out.write(std::string(16, '\0').data(), 16);
}

// The damaged MIDI that froze the mixer's loader: one track of length 0x7fffffff, 4 bytes there.
inline void writeDamagedMidi(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write("MThd\0\0\0\x06\0\x01\0\x01\0\x60", 14);
    out.write("MTrk\x7f\xff\xff\xff\0\x90\x40\x40", 12);
}

}  // namespace soundfiles
