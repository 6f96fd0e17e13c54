#pragma once

#include <QComboBox>
#include <QStringList>

// What the tests of the windows that edit a profile's parameter boxes share.

// A format catalogue of three profiles whose lists differ, so a box shows
// which profile it was filled from: code 1 (video with an H.264 choice and
// H.264 extras), code 300 (another video profile) and code 500 (audio only).
// Code 0 has no section.
inline constexpr const char* ThreeProfileCatalogue = R"([formatInfo1]
Format=ipod
FileExt=mp4
VideoSize=320x240,640x480,as source
VideoBitRate=768,1500,as source
FrameRate=25,29.97,as source
VideoEncoder=MPEG-4,H264
AudioBitRate=96,128,as source
SampleRate=44100,48000,as source
AudioEncoder=AAC
Channel=stereo 2 channels,mono 1 channel
Volume=100%,150%
iVideoSize=1
iVideoBitRate=1
iFrameRate=1
iVideoEncoder=1
iAudioBitRate=1
iSampleRate=1
iChannel=0
iVolume=1
iAudioEncoder=0
paraLevel=30
paraGop=250
[formatInfo300]
Format=mov
FileExt=mov
VideoSize=176x144,352x288
VideoBitRate=256,512
FrameRate=15,25
VideoEncoder=MPEG-4
AudioBitRate=64,96
SampleRate=22050,44100
AudioEncoder=AAC
Channel=mono 1 channel
Volume=100%
[formatInfo500]
Format=mp3
FileExt=mp3
VideoSize=null
VideoBitRate=null
FrameRate=null
VideoEncoder=null
AudioBitRate=128,192
SampleRate=44100
AudioEncoder=MP3
Channel=stereo 2 channels
Volume=100%
)";

// The texts of a box's items, in order.
inline QStringList ComboItems(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
