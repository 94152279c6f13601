#include "gui/look/settings.h"

#include <gtest/gtest.h>

#include "gui/app/titles.h"

namespace vexa::gui {
namespace {

Job job(std::string path, std::optional<std::string> top = {}, Std std = Std::V2008,
        std::vector<std::pair<std::string, std::string>> generics = {}) {
    Job j;
    j.path = std::move(path);
    j.top = std::move(top);
    j.std = std;
    j.generics = std::move(generics);
    return j;
}

constexpr std::string_view kDefault =
    "(theme:System,recent_waves:[],recent_runs:[],file_runs:[],recent_projects:[],run_for:\"10 us\")";
constexpr std::string_view kDarkExample =
    "(theme:Dark,recent_waves:[],recent_runs:[(path:\"C:\\\\sim\\\\counter.vexaproj\",top:Some(\"work.tb\"),"
    "stop:None,std:V2008,generics:[(\"width\",\"8\")],compat:false)],file_runs:[],recent_projects:[\"C:\\\\sim\\\\"
    "counter.vexaproj\"],run_for:\"10 us\")";

TEST(Settings, ExamplesReadAndWriteBackByteForByte) {
    EXPECT_EQ(encode_settings(Settings{}, nullptr), kDefault);
    for (std::string_view text : {kDefault, kDarkExample}) {
        auto s = decode_settings(text);
        ASSERT_TRUE(s.has_value()) << text;
        EXPECT_EQ(encode_settings(*s, nullptr), text);
    }
    auto dark = decode_settings(kDarkExample);
    EXPECT_EQ(dark->theme, ThemeChoice::Dark);
    ASSERT_EQ(dark->recent_runs.size(), 1u);
    EXPECT_EQ(dark->recent_runs[0].path, "C:\\sim\\counter.vexaproj");
    EXPECT_EQ(dark->recent_runs[0].top, "work.tb");
    EXPECT_EQ(dark->recent_runs[0].generics.size(), 1u);
}

TEST(Settings, Decoding) {
    struct Case {
        std::string_view text;
        bool ok;
    };
    const Case cases[] = {
        {"(theme:Nord)", true},
        {"Settings(theme:Nord,)", true},
        {"Other(theme:Nord)", false},
        {"(theme:dark)", false},
        {"(theme:Purple)", false},
        {"(theme:Dark,theme:Dark)", false},
        {"(unknown:[1,2,3],theme:Dracula)", true},
        {"(recent_runs:[(top:None)])", false},
        {"(file_runs:[(path:\"a.vhd\")])", true},
        {"(recent_runs:[Job(path:\"a.vhd\",std:V1993)])", true},
        {"(recent_runs:[(path:\"a.vhd\",std:V1987)])", false},
        {"(recent_runs:[(path:\"a.vhd\",generics:[(\"a\")])])", false},
        {"(recent_runs:[(path:\"a.vhd\",generics:[(\"a\",\"b\",\"c\")])])", false},
        {"(recent_runs:[(path:\"a.vhd\",path:\"b.vhd\")])", false},
        {"(recent_runs:[(path:\"a.vhd\",top:\"x\")])", false},
        {"(recent_waves:[1])", false},
        {"(run_for:5)", false},
        {"", false},
        {"(theme:Nord) x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_settings(c.text).has_value(), c.ok) << c.text;

    auto s = decode_settings("(theme:Nord,recent_waves:[\"a.zvw\"])");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->run_for, "10 us");
    EXPECT_EQ(s->recent_waves, std::vector<std::string>{"a.zvw"});
    s = decode_settings("(run_for:\"1 ms\")");
    EXPECT_EQ(s->theme, ThemeChoice::System);
    EXPECT_EQ(s->run_for, "1 ms");
    s = decode_settings("(file_runs:[(path:\"a.vhd\")])");
    const Job& j = s->file_runs.at(0);
    EXPECT_EQ(j.std, Std::V2008);
    EXPECT_FALSE(j.compat);
    EXPECT_FALSE(j.top.has_value());
    EXPECT_TRUE(j.generics.empty());
    // An unknown field is dropped at the next save.
    s = decode_settings("(extra:1,theme:Light)");
    EXPECT_EQ(encode_settings(*s, nullptr),
              "(theme:Light,recent_waves:[],recent_runs:[],file_runs:[],recent_projects:[],run_for:\"10 us\")");
}

TEST(Settings, ListsReadLongStayLongUntilTheNextAddition) {
    std::string text = "(recent_waves:[";
    for (int i = 0; i < 20; ++i) text += (i ? ",\"w" : "\"w") + std::to_string(i) + ".zvw\"";
    text += "])";
    auto s = decode_settings(text);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->recent_waves.size(), 20u);
    remember_recent_path(s->recent_waves, "new.zvw");
    ASSERT_EQ(s->recent_waves.size(), 8u);
    EXPECT_EQ(s->recent_waves[0], "new.zvw");
    remember_recent_path(s->recent_waves, "w3.zvw");
    remember_recent_path(s->recent_waves, ".//w3.zvw");
    EXPECT_EQ(s->recent_waves[0], ".//w3.zvw");
    EXPECT_EQ(s->recent_waves.size(), 8u);
    remember_recent_path(s->recent_waves, "/data//x/./a.zvw");
    remember_recent_path(s->recent_waves, "/data/x/a.zvw");
    EXPECT_EQ(s->recent_waves[0], "/data/x/a.zvw");
    EXPECT_NE(s->recent_waves[1], "/data//x/./a.zvw");
}

TEST(Settings, RememberingRuns) {
    Settings s;
    Job a = job("/w/tb.vhd", {}, Std::V2008, {{"width", "8"}});
    Job b = job("/w/tb.vhd", {}, Std::V2008, {{"width", "16"}});
    remember_run(s, a);
    remember_run(s, b);
    ASSERT_EQ(s.file_runs.size(), 1u);
    EXPECT_EQ(s.file_runs[0].generics[0].second, "16");
    EXPECT_EQ(s.recent_runs.size(), 2u);
    remember_run(s, a);
    EXPECT_EQ(s.recent_runs.size(), 2u);
    EXPECT_EQ(s.recent_runs[0].generics[0].second, "8");
    Job p = job("/w/cpu.VEXAPROJ");
    remember_run(s, p);
    EXPECT_EQ(s.file_runs.size(), 1u);
    EXPECT_EQ(s.recent_runs.size(), 3u);
    for (int i = 0; i < 70; ++i) remember_run(s, job("/w/f" + std::to_string(i) + ".vhd"));
    EXPECT_EQ(s.file_runs.size(), 64u);
    EXPECT_EQ(s.recent_runs.size(), 8u);
    const Job* found = find_file_run(s.file_runs, "/w/./f69.vhd");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, "/w/f69.vhd");
    EXPECT_EQ(find_file_run(s.file_runs, "/w/F69.vhd"), nullptr);  // case counts on Linux
    EXPECT_EQ(comparable_path("/a//b/../c"), "/a/c");
}

TEST(Settings, PathsThatAreNotUnicodeAreLeftOutOfTheEntry) {
    Settings s;
    s.theme = ThemeChoice::Nord;
    s.recent_waves = {"good.zvw", "bad\xff.zvw"};
    s.recent_runs = {job("bad\xfe.vhd"), job("ok.vhd")};
    std::vector<std::string> dropped;
    std::string text = encode_settings(s, &dropped);
    EXPECT_EQ(dropped.size(), 2u);
    auto back = decode_settings(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(back->theme, ThemeChoice::Nord);
    EXPECT_EQ(back->recent_waves, std::vector<std::string>{"good.zvw"});
    ASSERT_EQ(back->recent_runs.size(), 1u);
    EXPECT_EQ(back->recent_runs[0].path, "ok.vhd");
}

TEST(Titles, JobLabelsAndWaveformTitles) {
    const std::pair<Job, std::string_view> jobs[] = {
        {job("/work/tb.vhd"), "tb.vhd"},
        {job("/work/tb.vhd", "work.tb", Std::V1993), "tb.vhd (work.tb, VHDL-1993)"},
        {job("/sim/cpu.vexaproj", {}, Std::V2019), "cpu.vexaproj"},
        {job("files.f", {}, Std::V2002), "files.f (VHDL-2002)"},
        {job(""), ""},
        {job("/a/.."), "/a/.."},
    };
    for (const auto& [job, want] : jobs) EXPECT_EQ(job_label(job), want) << job.path;
    EXPECT_EQ(waveform_title(LoadFile{"/x/y/.."}), "/x/y/..");
    EXPECT_EQ(waveform_title(LoadFile{"/x/y/a.zvw"}), "a.zvw");
    EXPECT_EQ(waveform_title(LoadFile{"/"}), "/");
    EXPECT_EQ(waveform_title(LoadDemo{false}), "Demo waveform");
    EXPECT_EQ(waveform_title(LoadDemo{true}), "Stress-test waveform");
    EXPECT_EQ(waveform_title(LoadVhdlDemo{}), "VHDL demo simulation");
    EXPECT_EQ(waveform_title(LoadRun{job("t.vhd", "work.t")}), "t.vhd (work.t)");
    EXPECT_EQ(waveform_title(LoadFile{"bad\xff.zvw"}), "bad\xef\xbf\xbd.zvw");
}

}  // namespace
}  // namespace vexa::gui
