// The built module in a real DAW: Ardour 7, driven headless through its Lua session tool, with
// a private home folder so that nothing of the user's setup takes part.
#include "WavFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 72000; // 1.5 s
constexpr int leadIn = 4800;  // silence at both ends, where the region fades and any switching fade meet only silence

using Lines = std::multimap<juce::String, juce::String>; // "key value..." lines of the session script

struct Ardour
{
    juce::File home, session;
    juce::String sessionName = "channel";

    // Runs a program with the private home; gives back its output, or fails the test.
    static juce::String run (const juce::StringArray& arguments, const juce::File& home)
    {
        juce::StringArray command{ "/usr/bin/env", "HOME=" + home.getFullPathName(),
                                   "LV2_PATH=" + home.getChildFile (".lv2").getFullPathName(),
                                   "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                                   "XDG_CACHE_HOME=" + home.getChildFile (".cache").getFullPathName() };
        command.addArray (arguments);
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            ADD_FAILURE() << "cannot start " << arguments[0];
            return {};
        }
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        EXPECT_EQ (process.getExitCode(), 0u) << arguments.joinIntoString (" ") << "\n" << output;
        return output;
    }

    Lines script (const juce::StringArray& arguments) const
    {
        juce::StringArray command{ "ardour7-lua", QUORIN47_SESSION_SCRIPT, arguments[0], session.getFullPathName(),
                                   sessionName };
        for (int i = 1; i < arguments.size(); ++i)
            command.add (arguments[i]);
        const auto output = run (command, home);
        EXPECT_FALSE (output.contains ("Error:")) << output;
        Lines lines;
        juce::StringArray rows;
        rows.addLines (output);
        for (const auto& row : rows)
            if (const int space = row.indexOfChar (' '); space > 0)
                lines.emplace (row.substring (0, space), row.substring (space + 1).trim());
        return lines;
    }
};

std::vector<juce::String> valuesOf (const Lines& lines, const char* key)
{
    std::vector<juce::String> values;
    for (auto [it, end] = lines.equal_range (key); it != end; ++it)
        values.push_back (it->second);
    return values;
}

// Stereo channels of one render or source, read back from the session's mono files.
std::vector<std::vector<float>> readChannels (const std::vector<juce::String>& paths)
{
    std::vector<std::vector<float>> channels;
    for (const auto& path : paths)
    {
        juce::String error;
        const auto audio = brint::quorin47::hosting::readAudioFile (juce::File (path), error);
        EXPECT_TRUE (audio.has_value()) << error;
        if (! audio)
            return {};
        const auto* samples = audio->samples.getReadPointer (0);
        channels.emplace_back (samples, samples + audio->samples.getNumSamples());
    }
    return channels;
}

void writeMono (const juce::File& file, const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));
    std::copy (samples.begin(), samples.end(), buffer.getWritePointer (0));
    juce::String error;
    ASSERT_TRUE (brint::quorin47::hosting::writeWavFile (file, buffer, rate, error)) << error;
}

// Music-like material for the loud track; broadband noise for the quiet one, so that its
// correlation with the output has one sharp peak.
std::vector<float> loudSignal (int channel)
{
    std::vector<float> samples (length);
    for (int i = leadIn; i < length - leadIn; ++i)
    {
        const double t = i / rate;
        samples[(size_t)i] =
            static_cast<float> (0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 55.0 * channel) * t) +
                                0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1870.0 * t) *
                                    std::exp (-3.0 * std::fmod (t, 0.25)));
    }
    return samples;
}

std::vector<float> quietNoise (int channel)
{
    // White noise through four one-pole low-passes at 2 kHz: broadband enough for a sharp
    // correlation peak, and below where the oversampling filters turn the phase.
    std::mt19937 generator (static_cast<unsigned> (17 + channel));
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    const double a = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 2000.0 / rate);
    double poles[4] = {};
    std::vector<double> filtered (length);
    double peak = 0.0;
    for (int i = leadIn; i < length - leadIn; ++i)
    {
        double x = uniform (generator);
        for (auto& y : poles)
            x = y += a * (x - y);
        filtered[(size_t)i] = x;
        peak = std::max (peak, std::abs (x));
    }
    std::vector<float> samples (length);
    for (int i = 0; i < length; ++i)
        samples[(size_t)i] = static_cast<float> (0.01 * filtered[(size_t)i] / peak); // -40 dBFS peak
    return samples;
}

// The lag (output behind input, in samples) at which the two correlate best.
int bestLag (const std::vector<float>& input, const std::vector<float>& output)
{
    int best = 0;
    double bestScore = -1.0;
    for (int lag = -32; lag <= 32; ++lag)
    {
        double score = 0.0;
        for (int i = leadIn + 64; i < length - 64; ++i)
            score += static_cast<double> (input[(size_t)i]) * output[(size_t)(i + lag)];
        if (score > bestScore)
            bestScore = score, best = lag;
    }
    return best;
}

class ArdourSession : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    Ardour ardour;
    std::map<juce::String, std::vector<std::vector<float>>> dry; // per track

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ardour.home = folder.getChildFile ("home");
        ardour.session = folder.getChildFile ("session");

        // The module goes where Ardour looks for VST3s, dated in the past: Ardour trusts a scan
        // only when its cache is newer than the module.
        const auto bundle = ardour.home.getChildFile (".vst3").getChildFile ("Quorin47 Channel.vst3");
        ASSERT_TRUE (bundle.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File (QUORIN47_VST3_BUNDLE).copyDirectoryTo (bundle));
        // The LV2 goes where LV2_PATH points; Ardour needs no scan for it.
        ASSERT_TRUE (juce::File (QUORIN47_LV2_BUNDLE)
                         .copyDirectoryTo (ardour.home.getChildFile (".lv2").getChildFile ("Quorin47 Channel.lv2")));
        const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);
        for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setLastModificationTime (past);
        bundle.setLastModificationTime (past);
        Ardour::run ({ "LD_LIBRARY_PATH=/usr/lib/ardour7", "/usr/lib/ardour7/ardour-vst3-scanner", "-f",
                       bundle.getFullPathName() },
                     ardour.home);

        Ardour::run (
            { "ardour7-new_empty_session", "-s", "48000", ardour.session.getFullPathName(), ardour.sessionName },
            ardour.home);
        const auto tracks = ardour.script ({ "tracks", "1.5", "Loud", "Quiet" });
        const auto sources = valuesOf (tracks, "source");
        ASSERT_EQ (sources.size(), 4u);
        // Headless Ardour imports nothing; the test signal goes into the sources it made.
        for (int c = 0; c < 2; ++c)
        {
            dry["Loud"].push_back (loudSignal (c));
            dry["Quiet"].push_back (quietNoise (c));
            writeMono (juce::File (sources[(size_t)c]), dry["Loud"].back());
            writeMono (juce::File (sources[(size_t)c + 2]), dry["Quiet"].back());
        }
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The render after a reopen is the first one to the sample; driven, it is not the dry signal
    // but lines up with it: latency compensated.
    void expectSameDrivenRenderInTime (const std::vector<std::vector<float>>& first,
                                       const std::vector<std::vector<float>>& second)
    {
        ASSERT_EQ (second.size(), 2u);
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (first[c][(size_t)i], second[c][(size_t)i]) << c << " " << i;
        double difference = 0.0;
        for (int i = 0; i < length; ++i)
            difference = std::max (difference, (double)std::abs (first[0][(size_t)i] - dry["Loud"][0][(size_t)i]));
        EXPECT_GT (difference, 1.0e-3);
        EXPECT_EQ (bestLag (dry["Loud"][0], first[0]), 0);
    }

    // The parameter values in the LV2's newest saved state in the session: Ardour keeps the
    // plug-in's state in plugins/<id>/state<N>/state.ttl, the plug-in its own state bytes there.
    std::map<juce::String, double> savedLv2Parameters() const
    {
        juce::File newest;
        for (const auto& entry :
             juce::RangedDirectoryIterator (ardour.session.getChildFile ("plugins"), true, "state.ttl"))
            if (newest == juce::File() || entry.getFile().getLastModificationTime() >= newest.getLastModificationTime())
                newest = entry.getFile();
        const auto turtle = newest.loadFileAsString();
        const auto start = turtle.indexOf (turtle.indexOf ("StateString>"), "\"") + 1;
        juce::MemoryBlock bytes;
        if (start <= 0 || ! bytes.fromBase64Encoding (turtle.substring (start, turtle.indexOf (start, "\""))) ||
            bytes.getSize() < 9)
            return {};
        const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + 8));
        std::map<juce::String, double> values;
        if (xml != nullptr)
            for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
                values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");
        return values;
    }

    std::vector<std::vector<float>> render (const char* track, const char* label, const char* mode = "")
    {
        auto arguments = juce::StringArray{ "render", track, label, juce::String (length) };
        if (*mode != 0)
            arguments.add (mode);
        const auto lines = ardour.script (arguments);
        return readChannels (valuesOf (lines, "render"));
    }
};

std::vector<juce::String> parameterLines (const Lines& lines)
{
    return valuesOf (lines, "param");
}
} // namespace

TEST_F (ArdourSession, RendersRecallsAndKeepsTime)
{
    // Non-default values: drive +6 dB, operating level -16 dBFS, Channel DNA 80 %.
    const auto inserted = ardour.script ({ "insert", "Loud", "VST3", "0.75", "1", "0.8" });
    const auto setValues = parameterLines (inserted);
    ASSERT_EQ (setValues.size(), 4u); // the three parameters and the wrapper's Bypass
    EXPECT_EQ (setValues[0], "0 Drive 0.75");
    EXPECT_EQ (setValues[1], "1 Operating Level 1");
    EXPECT_EQ (setValues[2], "2 Channel DNA 0.800000012");
    ardour.script ({ "insert", "Quiet", "VST3", "0.5", "0.5", "0.35" }); // the defaults

    const auto first = render ("Loud", "first");
    ASSERT_EQ (first.size(), 2u);
    ASSERT_EQ (first[0].size(), (size_t)length);

    // A fresh process reopens the saved session: the same values, the same sound.
    const auto reopened = ardour.script ({ "params", "Loud" });
    EXPECT_EQ (parameterLines (reopened), setValues);
    expectSameDrivenRenderInTime (first, render ("Loud", "second"));

    // At the defaults a quiet signal comes back at lag 0, nearly unchanged.
    const auto quiet = render ("Quiet", "quiet");
    ASSERT_EQ (quiet.size(), 2u);
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (bestLag (dry["Quiet"][c], quiet[c]), 0) << c;
        double error = 0.0, power = 0.0;
        for (int i = leadIn; i < length; ++i)
        {
            error += std::pow (quiet[c][(size_t)i] - dry["Quiet"][c][(size_t)i], 2.0);
            power += std::pow (dry["Quiet"][c][(size_t)i], 2.0);
        }
        EXPECT_LT (error, power * 1.0e-2) << "more than 1 % of the signal's power changed on channel " << c
                                          << ": error " << error << ", signal " << power;
    }
}

// Bypassed through the host's Bypass parameter, the render is the dry signal at lag 0, sample for
// sample. Deactivating the plug-in is Ardour's own bypass (it stops running the plug-in and
// compensates for it itself); the user hears the same, so it is held to the same.
TEST_F (ArdourSession, BypassKeepsTime)
{
    ardour.script ({ "insert", "Loud", "VST3", "1", "0", "1" }); // as far from the dry sound as it goes
    for (const char* mode : { "bypass", "deactivate" })
    {
        SCOPED_TRACE (mode);
        const auto bypassed = render ("Loud", mode, mode);
        ASSERT_EQ (bypassed.size(), 2u);
        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ (bestLag (dry["Loud"][c], bypassed[c]), 0);
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (bypassed[c][(size_t)i], dry["Loud"][c][(size_t)i]) << c << " " << i;
        }
    }
}

// The LV2 in the same session: its parameters are LV2 properties, which Ardour keeps as property
// controls; they reach the plug-in, and come back from its saved state, while it runs.
TEST_F (ArdourSession, Lv2RendersRecallsAndKeepsTime)
{
    const auto inserted = ardour.script ({ "insert", "Loud", "LV2", "6", "2", "80" });
    const auto base = juce::String ("property-https://brint.example/plugins/quorin47-channel:");
    EXPECT_EQ (parameterLines (inserted),
               (std::vector<juce::String>{ base + "drive 6", base + "referenceLevel 2", base + "dnaAmount 80" }));
    const std::map<juce::String, double> expected{ { "drive", 6.0 }, { "referenceLevel", 2.0 }, { "dnaAmount", 80.0 } };
    EXPECT_EQ (savedLv2Parameters(), expected); // the plug-in took them and saved them

    const auto first = render ("Loud", "first");
    ASSERT_EQ (first.size(), 2u);

    // A fresh process reopens the saved session: the plug-in's saved state brings the same values
    // and the same sound. Headless Ardour 7 keeps no values of its own for property controls and
    // shows 0 after a reopen, so the values are read back from the state the plug-in saves again.
    const auto second = render ("Loud", "second");
    EXPECT_EQ (savedLv2Parameters(), expected);
    expectSameDrivenRenderInTime (first, second);
}
