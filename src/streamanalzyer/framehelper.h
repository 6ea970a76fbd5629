#pragma once

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// Numbers frames, and completes the pictures that do not describe themselves from the last key frame.
class CFrameHelper {
public:
    int32_t NextVideoSeq() { return static_cast<int32_t>(++m_videoSeq); }
    int32_t NextAudioSeq() { return static_cast<int32_t>(++m_audioSeq); }
    int32_t NextDataSeq() { return static_cast<int32_t>(++m_dataSeq); }

    // Saves a video I frame; any other record inherits from the saved one.
    void ApplyKeyFrameInfo(TZ_FRAME_INFO& frame)
    {
        if (IsVideoIFrame(frame)) {
            SaveKeyFrame(frame);
        } else {
            InheritFromKeyFrame(frame);
        }
    }

    // The same, after an I frame without a rate was given the default one.
    void FillFrameInfo(TZ_FRAME_INFO& frame)
    {
        if (IsVideoIFrame(frame) && frame.frameRate < 1) {
            frame.frameRate = kDefaultFrameRate;
        }
        ApplyKeyFrameInfo(frame);
    }

    void SaveKeyFrame(const TZ_FRAME_INFO& frame) { m_keyFrame = frame; }

    // Before the first key frame, all of these become 0.
    void InheritFromKeyFrame(TZ_FRAME_INFO& frame) const
    {
        frame.encodeType = m_keyFrame.encodeType;
        frame.deinterlace = m_keyFrame.deinterlace;
        frame.width = m_keyFrame.width;
        frame.height = m_keyFrame.height;
        frame.mediaFlag = m_keyFrame.mediaFlag;
        frame.frameRate = m_keyFrame.frameRate;
    }

    // Its pointers are stale.
    const TZ_FRAME_INFO& KeyFrame() const { return m_keyFrame; }

private:
    uint32_t m_videoSeq = 0;
    uint32_t m_audioSeq = 0;
    uint32_t m_dataSeq = 0;
    TZ_FRAME_INFO m_keyFrame{};
};

}  // namespace Korvane::Tessaro
