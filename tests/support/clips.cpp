/*
 * Loads a video fixture and its listing, and cuts the file into the pictures that the listing
 * places by offset and size.
 */
#include "support/clips.h"

#include <fstream>
#include <stdexcept>

#include "support/files.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {

Clip LoadClip(std::string_view name)
{
    const Bytes file = ReadData(name);
    std::ifstream listing(DataPath(name) + ".pictures");
    Clip clip;
    Picture picture;
    size_t offset = 0;
    size_t size = 0;
    char type = 0;
    while (listing >> offset >> size >> picture.width >> picture.height >> type) {
        // An entry that runs past the end of the file is shortened to what the file holds.
        picture.bytes.assign(file.data() + offset, file.data() + std::min(offset + size, file.size()));
        picture.subType = type == 'I' ? TZ_SUBTYPE_I : type == 'B' ? TZ_SUBTYPE_B : TZ_SUBTYPE_P;
        clip.push_back(picture);
    }
    // Reading stops at the first field that does not parse. Unless that is the end of the listing,
    // the clip would be silently incomplete, so it is refused.
    if (clip.empty() || !listing.eof()) {
        throw std::runtime_error("bad listing of " + std::string(name));
    }
    return clip;
}

Clip H264Clip()
{
    return LoadClip("clips/plain.h264");
}

Clip Mpeg4Clip()
{
    return LoadClip("clips/plain.m4v");
}

Bytes JoinPictures(const Clip& clip)
{
    ByteWriter stream;
    for (const Picture& picture : clip) {
        stream.Add(picture.bytes);
    }
    return stream.Take();
}

}  // namespace Korvane::Tessaro::Test
