// SPDX-License-Identifier: GPL-3.0-or-later
#include "player.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kerbelin {

namespace {
// Frames of float samples, interleaved, in the channel count of the output.
struct Samples {
    std::vector<float> data;
    int channels = 1;
};

// The frames in the output's channels: mono goes to every channel, the same count stays as it
// is, and any other count is averaged into every channel.
Samples mappedChannels(const std::vector<float> &source, size_t frames, int sourceChannels, int channels)
{
    Samples out{std::vector<float>(frames * size_t(channels)), channels};
    for (size_t frame = 0; frame < frames; ++frame) {
        const float *in = &source[frame * size_t(sourceChannels)];
        float mixed = 0;
        for (int c = 0; c < sourceChannels; ++c)
            mixed += in[c];
        mixed /= float(sourceChannels);
        for (int c = 0; c < channels; ++c) {
            const bool kept = sourceChannels == channels || sourceChannels == 1;
            out.data[frame * size_t(channels) + c] = kept ? in[sourceChannels == 1 ? 0 : c] : mixed;
        }
    }
    return out;
}

// The samples at the output's rate, through libsamplerate's band-limited converter.
Samples resampled(Samples samples, int fromRate, int toRate)
{
    if (fromRate == toRate || samples.data.empty())
        return samples;
    const long frames = long(samples.data.size() / size_t(samples.channels));
    const double ratio = double(toRate) / fromRate;
    std::vector<float> out((size_t(std::ceil(frames * ratio)) + 1) * size_t(samples.channels));
    SRC_DATA data{};
    data.data_in = samples.data.data();
    data.input_frames = frames;
    data.data_out = out.data();
    data.output_frames = long(out.size() / size_t(samples.channels));
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, samples.channels) != 0)
        return {{}, samples.channels};
    out.resize(size_t(data.output_frames_gen) * size_t(samples.channels));
    return {std::move(out), samples.channels};
}

// Decodes a WAV file (every variant libsndfile reads) into the output's rate and channels.
std::optional<Samples> decode(const QString &path, int rate, int channels)
{
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE *)> file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info),
                                                            sf_close);
    if (!file || info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;
    std::vector<float> source(size_t(info.frames) * size_t(info.channels));
    const sf_count_t frames = sf_readf_float(file.get(), source.data(), info.frames);
    if (frames <= 0)
        return std::nullopt;

    return resampled(mappedChannels(source, size_t(frames), info.channels, channels), info.samplerate, rate);
}

// The stand-in for the system's default sound: a short, soft two-tone chime.
Samples standInTone(int rate, int channels)
{
    const int frames = rate / 4;
    Samples tone{std::vector<float>(size_t(frames) * channels), channels};
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double envelope = std::min(1.0, std::min(i, frames - i) / (0.01 * rate));
        const double frequency = i < frames / 2 ? 880.0 : 660.0;
        const auto value = float(0.3 * envelope * std::sin(2 * M_PI * frequency * t));
        for (int c = 0; c < channels; ++c)
            tone.data[size_t(i) * channels + c] = value;
    }
    return tone;
}

void appendInFormat(QByteArray &stream, const std::vector<float> &samples, const QAudioFormat &format)
{
    const qsizetype start = stream.size();
    stream.resize(start + qsizetype(samples.size()) * format.bytesPerSample());
    char *out = stream.data() + start;
    for (const float sample : samples) {
        const float clipped = std::clamp(sample, -1.0f, 1.0f);
        switch (format.sampleFormat()) {
        case QAudioFormat::Float: memcpy(out, &clipped, sizeof clipped); break;
        case QAudioFormat::Int32: {
            const auto value = qint32(clipped * 2147483647.0);
            memcpy(out, &value, sizeof value);
            break;
        }
        case QAudioFormat::UInt8: *reinterpret_cast<quint8 *>(out) = quint8(std::lround(clipped * 127.0f) + 128); break;
        default: {
            const auto value = qint16(std::lround(clipped * 32767.0f));
            memcpy(out, &value, sizeof value);
            break;
        }
        }
        out += format.bytesPerSample();
    }
}

// One stream playing on the event loop: ends, and deletes itself, once the whole sound has been
// played and the sink has nothing left. The sink's idle state alone comes before the end is
// heard, and stopping while the server still holds data would drop it. A guard ends a wait on a
// server that stopped answering.
class Playback : public QObject {
public:
    Playback(const QAudioDevice &device, const QAudioFormat &format, QByteArray stream, std::function<void()> heard)
        : m_stream(std::move(stream)), m_duration(format.durationForBytes(m_stream.size())), m_sink(device, format),
          m_heard(std::move(heard))
    {
        m_source.setBuffer(&m_stream);
        m_source.open(QIODevice::ReadOnly);
        connect(&m_progress, &QTimer::timeout, this, &Playback::checkProgress);
        m_guard.setSingleShot(true);
        connect(&m_guard, &QTimer::timeout, this, &Playback::end);
        m_guard.start(int(m_duration / 1000) + 3000);
        m_sink.start(&m_source);
        m_progress.start(5);
    }

private:
    void checkProgress()
    {
        const bool played = m_sink.processedUSecs() >= m_duration && m_sink.state() != QAudio::ActiveState;
        if (played || m_sink.error() != QAudio::NoError)
            end();
    }

    void end()
    {
        m_progress.stop();
        m_guard.stop();
        m_sink.stop();
        if (m_heard)
            std::exchange(m_heard, nullptr)();
        deleteLater();
    }

    QByteArray m_stream;
    qint64 m_duration;
    QBuffer m_source;
    QAudioSink m_sink; // after its source: stopped and gone before it
    QTimer m_progress;
    QTimer m_guard;
    std::function<void()> m_heard;
};

QAudioFormat outputFormat(const QAudioDevice &device)
{
    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0) {
        format.setSampleRate(44100);
        format.setChannelCount(2);
    }
    QAudioFormat int16 = format;
    int16.setSampleFormat(QAudioFormat::Int16);
    return device.isFormatSupported(int16) ? int16 : format;
}
} // namespace

bool HasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

QByteArray RenderAnnouncement(const QList<AnnouncementSound> &sounds, const QAudioFormat &format)
{
    QByteArray stream;
    for (const AnnouncementSound &sound : sounds) {
        if (sound.path.isEmpty()) {
            appendInFormat(stream, standInTone(format.sampleRate(), format.channelCount()).data, format);
        } else if (const auto samples = decode(sound.path, format.sampleRate(), format.channelCount())) {
            appendInFormat(stream, samples->data, format);
        }
    }
    return stream;
}

void StartOnDefaultOutput(const QList<AnnouncementSound> &sounds, std::function<void()> heard)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        QTimer::singleShot(0, std::move(heard)); // on the event loop, as after a sound
        return;
    }
    const QAudioFormat format = outputFormat(device);
    // Decoding and resampling take tens of milliseconds: on a thread of their own, so that the
    // window answers meanwhile. The sink then plays on the event loop.
    const auto play = [device, format](QByteArray stream, std::function<void()> whenHeard) {
        if (stream.isEmpty())
            whenHeard();
        else
            new Playback(device, format, std::move(stream), std::move(whenHeard)); // deletes itself when heard
    };
    try {
        std::thread([sounds, format, play, heard]() mutable {
            QByteArray stream = RenderAnnouncement(sounds, format);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [play, stream = std::move(stream), heard = std::move(heard)]() mutable {
                    play(std::move(stream), std::move(heard));
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &) { // no thread to be had: decoded here
        QTimer::singleShot(0, [play, stream = RenderAnnouncement(sounds, format), heard = std::move(heard)]() mutable {
            play(std::move(stream), std::move(heard));
        });
    }
}

} // namespace kerbelin
