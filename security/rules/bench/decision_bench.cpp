// A file decision against security files of 10 and of 10,000 path records, read as velnad reads
// them: the records are indexed by path at load, so a decision costs one look-up for the file
// and one per directory of the path, whatever the number of records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/file/security_file.h"
#include "security/rules/access_decision.h"
#include "security/rules/load_rules.h"

namespace {

security::file_record record_of(const std::string& spec, std::uint8_t level) {
    security::file_record r;
    r.kind = spec.back() == '\\' ? security::kind::directory : security::kind::file;
    r.depth = static_cast<std::uint8_t>(std::count(spec.begin(), spec.end(), '\\'));
    std::copy(spec.begin(), spec.end(), r.spec.begin());
    r.attribute = 6;
    r.read_security = level;
    r.owner.fill(' ');
    return r;
}

// records path records: a directory record per department and team, a file record in each.
security::rule_set rules_of(int records) {
    platform::testing::temp_tree tree;
    platform::dos_services dos(tree.config());
    console::dos_files files(dos);
    int h = files.dos_create("C:\\SECU.DAT", 0);
    security::write_header(files, h, security::new_header({'P', 'W'}));
    char spec[64];
    for (int i = 0; i < records; ++i) {
        const int dept = i / 200, team = (i / 2) % 100;
        if (i % 2 == 0)
            std::snprintf(spec, sizeof spec, "C:\\DEPT%03d\\TEAM%03d\\", dept, team);
        else
            std::snprintf(spec, sizeof spec, "C:\\DEPT%03d\\TEAM%03d\\REPORT.DAT", dept, team);
        security::append_record(
            files, h, security::encode(record_of(spec, static_cast<std::uint8_t>(i % 100))));
    }
    files.dos_close(h);
    security::loaded_rules loaded =
        security::load_rule_set((tree.drive('C') / "SECU.DAT").string(), 'C');
    if (!loaded.ok()) std::fprintf(stderr, "%s\n", loaded.message.c_str());
    return loaded.rules;
}

// What the shares resolved a name to, as the superstation decides on it.
platform::real_name named(const std::string& dos_path) {
    platform::real_name n;
    n.asked = n.dos_path = dos_path;
    n.exists = true;
    n.names = 1;
    return n;
}

void decide(benchmark::State& state, const std::string& dos_path) {
    const security::rule_set rules = rules_of(static_cast<int>(state.range(0)));
    const platform::real_name name = named(dos_path);
    security::user_rights rights;
    rights.security = 50;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            security::decide_access(rules, name, "CLERK", rights, security::access_mode::read));
    state.counters["records"] = static_cast<double>(rules.files.size() + rules.directories.size());
}

// Ruled by a directory record three folders up.
void deep_file(benchmark::State& state) {
    decide(state, "C:\\DEPT000\\TEAM002\\SUB\\DEEPER\\DEEPEST\\MEMO.TXT");
}
// Ruled by its own file record.
void file_record(benchmark::State& state) {
    decide(state, "C:\\DEPT000\\TEAM003\\REPORT.DAT");
}
// Ruled by no record: every folder up to the root looked up.
void default_record(benchmark::State& state) {
    decide(state, "C:\\OTHER\\A\\B\\C\\D\\E\\F\\NOTE.TXT");
}

BENCHMARK(deep_file)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(file_record)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(default_record)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
