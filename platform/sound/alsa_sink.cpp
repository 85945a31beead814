/*
 * Plays parsed waves on the ALSA default device. Play stops the background sound, loads the file
 * and then either plays it on the calling thread or hands it to Worker, which runs PlayOnDevice
 * until the end or until Halt is set. Guard covers Worker and the changes to Halt; the worker
 * itself reads Halt without the lock, which is why it is atomic.
 */
#include "platform/sound/alsa_sink.h"

#include "platform/sound/wave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <mutex>
#include <thread>

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t AlsaFormat(const TWaveData& wave) {
    if (wave.Float) return SND_PCM_FORMAT_FLOAT_LE;
    switch (wave.BitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S32_LE;
    }
}

// Plays one wave to its end, or until stop is set. Every failure just ends the playback.
void PlayOnDevice(const TWaveData& wave, const std::atomic<bool>& stop) {
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open, so a device held by another program fails at once instead of hanging.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        snd_config_update_free_global();
        return;
    }
    // Back to blocking mode, so that snd_pcm_writei waits for room instead of returning -EAGAIN.
    // The parameters allow resampling and ask for a latency of 100000 microseconds.
    if (snd_pcm_nonblock(pcm, 0) == 0 &&
        snd_pcm_set_params(pcm, AlsaFormat(wave), SND_PCM_ACCESS_RW_INTERLEAVED, wave.Channels,
                           wave.SampleRate, 1, 100000) == 0) {
        const size_t frameBytes = wave.FrameBytes();
        const snd_pcm_uframes_t total = wave.FrameCount();
        const snd_pcm_uframes_t step = wave.SampleRate / 20 + 1; // about 50 ms, so a stop is quick
        snd_pcm_uframes_t done = 0;
        bool failed = false;
        while (done < total && !stop) {
            snd_pcm_uframes_t count = std::min<snd_pcm_uframes_t>(step, total - done);
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, wave.Frames.data() + done * frameBytes, count);
            if (written < 0) {
                // After an underrun, snd_pcm_recover prepares the device again and the same frames
                // are offered once more, as done has not moved.
                if (snd_pcm_recover(pcm, int(written), 1) < 0) {
                    failed = true;
                    break;
                }
                continue;
            }
            done += snd_pcm_uframes_t(written);
        }
        // Drop discards what is still buffered; drain waits until it has been played.
        if (stop || failed)
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
    snd_config_update_free_global();
}

class TAlsaSink final : public TSoundSink {
public:
    TAlsaSink() { snd_lib_error_set_handler(QuietAlsa); }
    ~TAlsaSink() override { Stop(); }

    void Play(const std::string& path, bool wait) override {
        Stop();
        TWaveData wave;
        if (!ReadWaveFile(path, wave) || wave.FrameCount() == 0) return;
        if (wait) {
            std::atomic<bool> never{false};
            PlayOnDevice(wave, never);
            return;
        }
        std::lock_guard lock(Guard);
        // Stop leaves Halt set, so it is cleared before the thread starts; otherwise the new sound
        // would end at once.
        Halt = false;
        Worker = std::thread([this, w = std::move(wave)] { PlayOnDevice(w, Halt); });
    }

    void Stop() override {
        std::lock_guard lock(Guard);
        // A worker that finished by itself is still joinable and is joined here too; assigning a
        // new thread to a joinable std::thread would end the program.
        if (!Worker.joinable()) return;
        Halt = true;
        Worker.join();
    }

private:
    std::mutex Guard;
    std::thread Worker;
    std::atomic<bool> Halt{false};
};

} // namespace

TSoundSink& DeviceSoundSink() {
    static TAlsaSink sink;
    return sink;
}
