// The part of the mapping that keeps a library's tags: every output takes
// the source's tags through the metadata map, an MP3 output gets them as
// ID3v2.3 with an ID3v1 tag, and options already in the record stay first.
#include "engine/options/OptionRecords.h"
#include "jobs/MapProfileOptionsMetadata.h"

#include <gtest/gtest.h>

TEST(MapLibraryTags, EveryOutputKeepsTheTagsAndMp3GetsTheTagVersionsPlayersRead)
{
    struct TCase
    {
        const char* FileName;
        const char* FileFormat;
        const char* ExtOptionsBefore;
        const char* ExtOptionsAfter;
    };
    const char* const Mp3 = "map_meta_data=0:0\nid3v2_version=3\nwrite_id3v1=1";
    // clang-format off
    const TCase cases[] = {
        {"/out/song_(new).mp3", "",     "",          Mp3},
        {"/out/song_(new).MP3", "",     "",          Mp3},
        {"/out/odd_name.bin",   "mp3",  "",          Mp3},
        {"/out/song_(new).m4a", "",     "",          "map_meta_data=0:0"},
        {"/out/clip_(new).mp4", "ipod", "",          "map_meta_data=0:0"},
        {"/out/clip_(new).mp3", "ipod", "",          "map_meta_data=0:0"},
        {"/out/song_(new).ogg", "",     "vn=1",      "vn=1\nmap_meta_data=0:0"},
        {"/out/song_(new).mp3", "",     "a=1\n",     "a=1\nmap_meta_data=0:0\nid3v2_version=3\nwrite_id3v1=1"},
        {"/out/unknown.xyz",    "",     "",          "map_meta_data=0:0"},
    };
    // clang-format on
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.FileName) + " " + c.FileFormat);
        TOutputOptions output;
        output.FileName = QString::fromUtf8(c.FileName);
        output.FileFormat = QString::fromUtf8(c.FileFormat);
        output.ExtOptions = QString::fromUtf8(c.ExtOptionsBefore);
        ApplyLibraryTags(output);
        EXPECT_EQ(output.ExtOptions.toStdString(), c.ExtOptionsAfter);
    }
}
