// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/announcement.h"
#include "sound/player.h"
#include "sound/speaker.h"

#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>

using namespace kerbelin;
using kerbelin::test::writeFile;

namespace {

// One row of the sequence table. The test builds `files` on disk, asks for the sequence of `queue`
// and compares it with `sounds`, order and repeats included.
struct SequenceCase : kerbelin::test::NamedCase {
    QStringList files; // in the speech folder
    // Resolved inside the temporary folder and then used as plain text in front of a file name.
    // "Alphabet/" therefore reaches "Alphabet/T.wav", while "Alphabet/Alphabet" reaches
    // "Alphabet/AlphabetT.wav".
    QString folder; // relative to the temporary folder; "/" for the folder itself
    QStringList queue;
    // One more than the number of keys to be spoken. {"Tom", "Eva"} with 2 speaks Tom alone; with
    // 3 it would speak both.
    int announceCount;
    QStringList sounds; // file names, "-" for the stand-in tone
};

// Upper and lower case are mixed on purpose, in names and endings, so that "Tom" has to find
// T.wav, o.WAV and m.wav. Letters such as "l" and "r" have no file, which the row with "Müller 1x"
// relies on. Adding a file here can change the expected sounds of several rows.
const QStringList Alphabet = {"Kerbelin.wav", "Und.wav", "T.wav", "o.WAV", "m.wav", "E.wav", "v.wav", "a.wav", "ü.wav", "1.wav"};

class AnnouncementSequenceTest : public testing::TestWithParam<SequenceCase> {};

// Runs once per row, each time in a new temporary folder, so no row sees the files of another.
TEST_P(AnnouncementSequenceTest, WorksOutTheFilesInPlayingOrder)
{
    const SequenceCase &c = GetParam();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Alphabet"));
    // It competes with the file m.wav for a capital "M". An exact match wins over one that ignores
    // case, so without the check for folders "Ma" would pick this folder instead of m.wav.
    QDir().mkpath(dir.filePath("Alphabet/M.wav")); // a folder is never a sound
    // Four bytes are no playable sound, and that is enough here: the sequence is worked out from
    // file names, without decoding.
    for (const QString &file : c.files)
        writeFile(dir.filePath("Alphabet/" + file), "RIFF");
    QStringList sounds;
    for (const AnnouncementSound &sound : AnnouncementSequence(dir.filePath(c.folder), c.queue, c.announceCount))
        sounds << (sound.path.isEmpty() ? QStringLiteral("-") : sound.path.sliced(dir.path().size() + 1));
    EXPECT_EQ(sounds, c.sounds);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnnouncementSequenceTest,
    testing::Values(
        SequenceCase{"OneKey",
                     Alphabet,
                     "Alphabet/",
                     {"Tom"},
                     2,
                     {"Alphabet/Kerbelin.wav", "Alphabet/T.wav", "Alphabet/o.WAV", "Alphabet/m.wav"}},
        SequenceCase{"ThreeKeysJoined",
                     Alphabet,
                     "Alphabet/",
                     {"Tom", "Eva", "Ma"},
                     4,
                     {"Alphabet/Kerbelin.wav", "Alphabet/T.wav", "Alphabet/o.WAV", "Alphabet/m.wav", "Alphabet/Und.wav",
                      "Alphabet/E.wav", "Alphabet/v.wav", "Alphabet/a.wav", "Alphabet/Und.wav", "Alphabet/m.wav",
                      "Alphabet/a.wav"}},
        SequenceCase{"CountLimitsTheKeys",
                     Alphabet,
                     "Alphabet/",
                     {"Tom", "Eva"},
                     2,
                     {"Alphabet/Kerbelin.wav", "Alphabet/T.wav", "Alphabet/o.WAV", "Alphabet/m.wav"}},
        SequenceCase{"CaseIsIgnoredExactWins",
                     Alphabet + QStringList{"t.wav"},
                     "Alphabet/",
                     {"Tt"},
                     2,
                     {"Alphabet/Kerbelin.wav", "Alphabet/T.wav", "Alphabet/t.wav"}},
        SequenceCase{"MissingCharactersPassedOver",
                     Alphabet,
                     "Alphabet/",
                     {"Müller 1x"},
                     2,
                     {"Alphabet/Kerbelin.wav", "Alphabet/m.wav", "Alphabet/ü.wav", "Alphabet/E.wav", "Alphabet/1.wav"}},
        SequenceCase{"EmptyKeyStillJoined",
                     Alphabet,
                     "Alphabet/",
                     {"", "Eva"},
                     3,
                     {"Alphabet/Kerbelin.wav", "Alphabet/Und.wav", "Alphabet/E.wav", "Alphabet/v.wav", "Alphabet/a.wav"}},
        SequenceCase{"CharacterTwice",
                     Alphabet,
                     "Alphabet/",
                     {"Otto"},
                     2,
                     {"Alphabet/Kerbelin.wav", "Alphabet/o.WAV", "Alphabet/T.wav", "Alphabet/T.wav", "Alphabet/o.WAV"}},
        SequenceCase{"PathCharactersStayInside",
                     Alphabet + QStringList{"..wav"},
                     "Alphabet/",
                     {"/..a"},
                     2,
                     {"Alphabet/Kerbelin.wav", "Alphabet/..wav", "Alphabet/..wav", "Alphabet/a.wav"}},
        SequenceCase{"NoWaveFilesNoKeysStandIns", {"liesmich.txt"}, "Alphabet/", {"Tom", "Eva"}, 3, {"-", "-"}},
        SequenceCase{"MissingGreetingAndJoin",
                     {"T.wav", "E.wav"},
                     "Alphabet/",
                     {"T", "E"},
                     3,
                     {"-", "Alphabet/T.wav", "-", "Alphabet/E.wav"}},
        SequenceCase{"FolderWithoutFinalSlashIsAPrefix",
                     {"AlphabetKerbelin.wav", "AlphabetT.wav"},
                     "Alphabet/Alphabet",
                     {"Tom"},
                     2,
                     {"Alphabet/AlphabetKerbelin.wav", "Alphabet/AlphabetT.wav"}},
        SequenceCase{"FirstStartFolderText", Alphabet, "Path", {"Tom"}, 2, {"-"}}),
    kerbelin::test::RowName());

// What the settings dialog asks before it saves a folder: does it hold a recording the
// announcement plays?
TEST(SpeechFolderTest, HoldsRecordingsOnlyWithAGreetingJoinOrCharacterFile)
{
    const struct {
        QStringList files;
        // Added to the folder's path as it stands, so "/Stimme" asks for files whose names begin
        // with "Stimme": StimmeM.wav counts, M.wav does not.
        const char *prefix; // relative to the temporary folder
        bool holds;
    } rows[] = {
        {{"kerbelin.WAV"}, "/", true},
        {{"Und.wav"}, "/", true},
        {{"ü.wav"}, "/", true},
        {{"Musik.wav", "Notizen.txt", "M.mp3"}, "/", false},
        {{}, "/", false},
        {{"StimmeM.wav"}, "/Stimme", true},
        {{"M.wav"}, "/Stimme", false},
        {{"M.wav"}, "/fehlt/", false},
    };
    for (const auto &row : rows) {
        QTemporaryDir dir;
        for (const QString &file : row.files)
            writeFile(dir.filePath(file), "RIFF");
        EXPECT_EQ(SpeechFolder(dir.path() + row.prefix).holdsRecordings(), row.holds) << row.files.join(' ').toStdString();
    }
}

TEST(FullDayAnnouncementTest, FullDayOfTwelveKeys)
{
    QTemporaryDir dir;
    for (const char *file : {"Kerbelin.wav", "Und.wav", "P.wav"})
        writeFile(dir.filePath(file), "RIFF");
    QStringList queue;
    for (int i = 0; i < 12; ++i)
        queue << "P";
    const auto sounds = AnnouncementSequence(dir.path() + "/", queue, 13);
    // The greeting, twelve keys of one character and the eleven joins between them: 24 sounds.
    EXPECT_EQ(sounds.size(), 1 + 12 + 11);
    EXPECT_EQ(sounds.count(AnnouncementSound{dir.path() + "/Und.wav"}), 11);
}

// Writes one second of a 440 Hz tone in the given libsndfile format.
void writeTone(const QString &path, int format, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // A failed assertion leaves this helper but not the test that called it, which goes on without
    // the file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(size_t(rate) * channels);
    // Samples of the channels alternate, so the whole-number division `i / channels` gives the
    // frame: in stereo, samples 6 and 7 both belong to frame 3 and get the same value.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i / channels) / rate));
    // Counts frames, not single samples, so `rate` frames are one second for any channel count.
    sf_writef_float(file, samples.data(), rate);
    // Closing completes the file, which has to happen before it is decoded.
    sf_close(file);
}

TEST(RenderAnnouncementTest, DecodesEveryVariantIntoOneStream)
{
    QTemporaryDir dir;
    const std::tuple<const char *, int, int, int> variants[] = {
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},   {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2}, {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000, 2},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 16000, 1},  {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 1},
    };
    // The one output format that all variants must be converted to, whatever their own rate,
    // channels and sample type. A second of it is 48000 * 2 * 2 = 192000 bytes.
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    for (const auto &[name, sndFormat, rate, channels] : variants) {
        writeTone(dir.filePath(name), sndFormat, rate, channels);
        const QByteArray stream = RenderAnnouncement({{dir.filePath(name)}}, format);
        // `durationForBytes` gives microseconds. The tolerance leaves room for rounding in the
        // rate conversion and for block padding in ADPCM.
        EXPECT_NEAR(format.durationForBytes(stream.size()) / 1e6, 1.0, 0.01) << name;
        qint16 loudest = 0;
        for (qsizetype i = 0; i + 1 < stream.size(); i += 2)
            loudest = std::max<qint16>(loudest, qAbs(*reinterpret_cast<const qint16 *>(stream.constData() + i)));
        // The tone was written at half of full scale, so a peak far from 0.5 means that a sample
        // type was scaled wrongly. The wide tolerance allows for the coarse formats.
        EXPECT_NEAR(loudest / 32767.0, 0.5, 0.05) << name;
    }
    // Back to back, no pause; a file that cannot be decoded is passed over; the stand-in is short.
    writeFile(dir.filePath("broken.wav"), "RIFF....WAVEnonsense");
    const QByteArray joined =
        RenderAnnouncement({{dir.filePath("pcm16.wav")}, {dir.filePath("broken.wav")}, {dir.filePath("float.wav")}, {}}, format);
    EXPECT_NEAR(format.durationForBytes(joined.size()) / 1e6, 2.25, 0.02);
}

// Stereo into a mono output is the average of both channels; mono into stereo goes to both;
// the same channel count stays as it is.
TEST(RenderAnnouncementTest, ChannelsAreAveragedOrCopied)
{
    QTemporaryDir dir;
    const QString stereo = dir.filePath("stereo.wav");
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(stereo).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples;
    // Unequal values of opposite sign tell the cases apart: the average is 0.2, the sum would be
    // 0.4, and a single channel would give 0.6 or -0.2.
    for (int i = 0; i < 800; ++i)
        samples.insert(samples.end(), {0.6f, -0.2f}); // left and right
    sf_writef_float(file, samples.data(), 800);
    sf_close(file);

    // Renders at the file's own rate, so no resampling blurs the values and the 800 frames can be
    // counted exactly.
    const auto rendered = [&](int channels) {
        QAudioFormat format;
        format.setSampleRate(8000);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Float);
        const QByteArray stream = RenderAnnouncement({{stereo}}, format);
        return std::vector<float>(reinterpret_cast<const float *>(stream.constData()),
                                  reinterpret_cast<const float *>(stream.constData() + stream.size()));
    };
    const std::vector<float> mono = rendered(1);
    // Stops the test before the indexing below could read past a stream that is too short.
    ASSERT_EQ(mono.size(), 800u);
    EXPECT_FLOAT_EQ(mono[400], 0.2f);
    const std::vector<float> same = rendered(2);
    ASSERT_EQ(same.size(), 1600u);
    // Sample 800 is the left one of frame 400 and 801 the right one, so swapped or mixed channels
    // would show.
    EXPECT_FLOAT_EQ(same[800], 0.6f);
    EXPECT_FLOAT_EQ(same[801], -0.2f);
}

TEST(RenderAnnouncementTest, NoServerMeansNoOutput)
{
    // The tests run without an audio server: the announcement has nowhere to go.
    EXPECT_FALSE(HasWaveOutput());
}

} // namespace
