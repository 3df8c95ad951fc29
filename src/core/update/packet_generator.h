#pragma once
// A large, deterministic reference as packet content, for benchmarks and load tests, shaped like
// a real one: words of the texts drawn by a Zipf law from Russian stems and their endings (a few
// words in most rows, most words in a handful), trade names almost all distinct, a substance
// shared by one to thirty trade names (each listing the others as synonyms), groups and
// manufacturers as many as a reference of that size has, and sections whose lengths spread
// from a line to a few pages.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "update/packet_file.h"

namespace orv {

struct GeneratorOptions {
    int preparations = 1000;
    std::uint64_t seed = 1;
    int packet = 1;
};

// Number of groups and manufacturers that go with `preparations`.
int GeneratedGroupCount(int preparations);
int GeneratedManufacturerCount(int preparations);

// The packet's lines, one at a time, in the order of the packet text: `section` 0 for the
// preparations, 1 the manufacturers, 2 the groups. Nothing but the names already given is kept,
// so a large packet streams in little memory. The same options always give the same lines.
using GeneratedLineSink = std::function<void(int section, std::string_view line)>;
void GeneratePacketLines(const GeneratorOptions& options, const GeneratedLineSink& sink);

// The whole content in memory: for small packets.
PacketContent GeneratePacket(const GeneratorOptions& options);

// Streams the packet into a zlib file at `path`; returns the size of its text in bytes.
std::uint64_t WriteGeneratedPacket(const GeneratorOptions& options, const std::string& path,
                                   int level = 1);

// The word forms of the texts, for measuring what a search meets: the form of `lemma` (0 is the
// most frequent) with ending `form` (0 its most frequent), in windows-1251. The same numbers
// always give the same form.
std::string GeneratedWordForm(std::uint32_t lemma, std::uint32_t form);

}  // namespace orv
