/*
 * Builds the picture of a class from raw broker messages and writes its runs out as a workbook.
 * take() sorts a message by its topic into a PC's status, live samples or pending runs; a manifest
 * and its chunks may come in either order, and finish() joins them once all are in, parses the CSV
 * and files the run. A message that is refused goes through drop(), which counts it and returns
 * the empty name. class_workbook() only reads the finished runs. Nothing here locks, so calls must
 * not overlap.
 */
#include "class_room.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <xlsxwriter.h>

#include "class_rules.h"
#include "class_topic.h"
#include "korva/board/facts.h"

namespace korva::serve {

namespace {

using share::ClassTopic;

// What all PCs' runs being assembled may hold together, and what their finished
// runs may hold in values: beyond, a run is dropped (and counted).
constexpr std::size_t kMaxPendingBytes = 256u * 1024 * 1024;
// Counted in doubles, not bytes: 64 Mi numbers of 8 bytes are 512 MiB.
constexpr std::size_t kMaxRunValues = 64u * 1024 * 1024;
constexpr lxw_row_t kMaxSheetRows = 1'048'576;

// A JSON number as a whole number from 0 to `most`, else nullopt. The range test is written
// negated so that a NaN fails it too. With `most` 255, 255 passes while 256, -1 and 3.5 do not; a
// missing key or a string is no double and is refused first.
std::optional<std::uint64_t> whole(const QJsonValue& value, double most) {
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  if (!(d >= 0 && d <= most) || std::floor(d) != d) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

std::optional<QJsonObject> object_of(const QByteArray& payload) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

// Walks every PC's unfinished runs afresh, both the chunks in their places and the early ones, so
// there is no running total to keep in step when runs finish or are cleared.
std::size_t pending_bytes(const std::map<std::string, ClassPc>& pcs) {
  std::size_t total = 0;
  for (const auto& [name, pc] : pcs)
    for (const auto& [id, pending] : pc.pending) {
      for (const auto& chunk : pending.chunks)
        if (chunk) total += static_cast<std::size_t>(chunk->size());
      for (const auto& [k, chunk] : pending.early) total += static_cast<std::size_t>(chunk.size());
    }
  return total;
}

// Times count as well as values: a run of 1000 samples and 8 columns adds 9000.
std::size_t run_values(const std::map<std::string, ClassPc>& pcs) {
  std::size_t total = 0;
  for (const auto& [name, pc] : pcs)
    for (const ClassRun& run : pc.runs) total += run.values.size() + run.t.size();
  return total;
}

}  // namespace

// Returns the empty name that take() and finish() give for "nothing changed", so a caller can
// return the drop directly.
std::string ClassRoom::drop(const QString& why) {
  ++dropped_;
  last_problem_ = why;
  return {};
}

std::string ClassRoom::take(const QByteArray& topic_bytes, const QByteArray& payload) {
  const auto topic = share::parse_class_topic(std::string_view(topic_bytes.constData(), topic_bytes.size()));
  if (!topic) return drop(QStringLiteral("a topic not of the class's tree"));
  if (topic->class_name != class_name_) return drop(QStringLiteral("a message of another class"));
  auto found = pcs_.find(topic->name);
  if (found == pcs_.end()) {
    if (pcs_.size() >= kMaxPcs) return drop(QStringLiteral("more PCs than the page shows"));
    // A PC is only made by a message that is taken.
    ClassPc fresh;
    found = pcs_.emplace(topic->name, std::move(fresh)).first;
  }
  // A reference to the map's key: it stays good while other PCs are added, but not once this entry
  // is erased.
  const std::string& name = found->first;
  ClassPc& pc = found->second;
  // Refuses a message and takes back the PC entry if it holds nothing, as when this very message
  // made it. `!pc.online` asks whether a status was ever heard, so a PC known to be offline stays.
  // After the erase `name` and `pc` refer to nothing, so the caller must return at once.
  auto drop_new = [&](const QString& why) {
    if (pc.live.empty() && !pc.online && pc.runs.empty() && pc.pending.empty()) pcs_.erase(found);
    return drop(why);
  };

  switch (topic->kind) {
    case ClassTopic::Kind::Status:
      if (payload == "online") {
        pc.online = true;
      } else if (payload == "offline") {
        pc.online = false;
      } else if (payload.isEmpty()) {
        return {};  // a status cleared: nothing to tell
      } else {
        return drop_new(QStringLiteral("a status that is neither online nor offline"));
      }
      return name;
    case ClassTopic::Kind::Live: {
      if (payload.size() > kMaxLiveBytes) return drop_new(QStringLiteral("a live message too large"));
      const auto object = object_of(payload);
      // A missing or non-numeric "v" reads as -1 and is refused like any other version.
      if (!object || object->value("v").toInt(-1) != 1) return drop_new(QStringLiteral("a live message not of version 1"));
      const QJsonValue time = object->value("time");
      const QJsonObject counts = object->value("counts").toObject();
      if (!time.isDouble() || !std::isfinite(time.toDouble()) || counts.size() != 8)
        return drop_new(QStringLiteral("a live message without its time or counts"));
      LiveSample sample;
      sample.time = time.toDouble();
      for (std::size_t i = 0; i < board::kInputNames.size(); ++i) {
        const QString input = QString::fromUtf8(board::kInputNames[i].data(),
                                                static_cast<qsizetype>(board::kInputNames[i].size()));
        // A name missing from `counts` reads as undefined, which whole() refuses, so a sample is
        // never stored with a gap.
        const auto count = whole(counts.value(input), 255);
        if (!count) return drop_new(QStringLiteral("a live message whose counts are not 0 to 255"));
        sample.counts[i] = static_cast<std::uint8_t>(*count);
      }
      pc.live.push_back(sample);
      while (pc.live.size() > kLiveKept) pc.live.pop_front();
      // Goes on counting when old samples fall out of `live`, so a reader can tell how many are
      // new by the difference from the count it last saw.
      ++pc.live_seen;
      return name;
    }
    case ClassTopic::Kind::Manifest: {
      if (payload.isEmpty()) {  // the run cleared by the teacher
        // The finished run and a half-assembled one of the same id both go, so chunks already held
        // cannot bring the cleared run back.
        std::erase_if(pc.runs, [&](const ClassRun& run) { return run.id == topic->run; });
        pc.pending.erase(topic->run);
        return name;
      }
      if (payload.size() > kMaxManifestBytes) return drop_new(QStringLiteral("a run's manifest too large"));
      const auto object = object_of(payload);
      if (!object || object->value("v").toInt(-1) != 1 || object->value("format").toString() != "csv")
        return drop_new(QStringLiteral("a run's manifest not of version 1"));
      // Below 2^53 (about 9.007e15) every whole number is exact in a double. The cap of 9e15 keeps
      // run ids exact through JSON and through the workbook's number cells.
      const auto run = whole(object->value("run"), 9e15);
      const auto bytes = whole(object->value("bytes"), static_cast<double>(share::kMaxRunBytes));
      const auto chunks = whole(object->value("chunks"), 1e6);
      // The run number is in the topic and in the body, and the chunk count follows from the
      // bytes; a manifest that contradicts itself is refused before it sizes anything.
      if (!run || *run != topic->run || !bytes || !chunks || *chunks != share::chunk_count(*bytes))
        return drop_new(QStringLiteral("a run's manifest whose run, bytes or chunks do not agree"));
      auto it = pc.pending.find(topic->run);
      if (it == pc.pending.end()) {
        // A plain drop will do here: the PC has pending runs, so its entry is not an empty one.
        if (pc.pending.size() >= kMaxPending) return drop(QStringLiteral("too many runs on their way from one PC"));
        it = pc.pending.emplace(topic->run, ClassPc::Pending{}).first;
      }
      ClassPc::Pending& pending = it->second;
      pending.bytes = *bytes;
      // A manifest sent again for a run still on its way starts it over: the places are emptied
      // and the chunks have to come anew.
      pending.chunks.assign(static_cast<std::size_t>(*chunks), std::nullopt);
      // Early chunks move to their places now that the count is known. Those past the end are let
      // go with the rest of `early`: with 3 chunks, indices 0 to 2 are kept and an index 3 is not.
      for (auto& [k, chunk] : pending.early)
        if (k < pending.chunks.size()) pending.chunks[k] = std::move(chunk);
      pending.early.clear();
      return finish(pc, name, topic->run);
    }
    case ClassTopic::Kind::Chunk: {
      if (payload.isEmpty()) return {};  // a chunk cleared
      if (payload.size() > static_cast<qsizetype>(share::kChunkBytes)) return drop_new(QStringLiteral("a run's chunk too large"));
      // Checked before the chunk is stored, over all PCs together. A chunk that replaces one
      // already held counts beside it for this check.
      if (pending_bytes(pcs_) + static_cast<std::size_t>(payload.size()) > kMaxPendingBytes)
        return drop_new(QStringLiteral("more runs on their way than the page holds"));
      auto it = pc.pending.find(topic->run);
      if (it == pc.pending.end()) {
        if (pc.pending.size() >= kMaxPending) return drop_new(QStringLiteral("too many runs on their way from one PC"));
        it = pc.pending.emplace(topic->run, ClassPc::Pending{}).first;
      }
      ClassPc::Pending& pending = it->second;
      // `bytes` is set by the manifest alone, so without it the chunk count is unknown and the
      // chunk waits under its index. A repeated chunk replaces the earlier copy.
      if (!pending.bytes) {
        pending.early[topic->chunk] = payload;
        return {};
      }
      if (topic->chunk >= pending.chunks.size()) return drop(QStringLiteral("a run's chunk past its manifest's count"));
      pending.chunks[topic->chunk] = payload;
      return finish(pc, name, topic->run);
    }
  }
  return {};
}

// Called after each chunk once the manifest is in, and by the manifest itself in case it came
// last. With a chunk still missing it changes nothing; otherwise the pending entry goes, whether
// the run turns out good or not. The entry for `id` must exist, as it is used without a check.
std::string ClassRoom::finish(ClassPc& pc, const std::string& name, std::uint64_t id) {
  auto it = pc.pending.find(id);
  ClassPc::Pending& pending = it->second;
  QByteArray csv;
  for (const auto& chunk : pending.chunks) {
    if (!chunk) return name;  // more to come
    csv += *chunk;
  }
  // Compared before the erase, which ends the life of `pending`.
  const bool whole_size = static_cast<std::size_t>(csv.size()) == *pending.bytes;
  pc.pending.erase(it);
  if (!whole_size) return drop(QStringLiteral("a run whose chunks are not its manifest's bytes"));
  auto run = read_run_csv(id, csv);
  if (!run) return drop(QStringLiteral("a run that is not in the recorder's CSV form"));
  // The earlier copy goes before the total is taken, so a run sent again does not count twice.
  std::erase_if(pc.runs, [&](const ClassRun& r) { return r.id == id; });
  if (run_values(pcs_) + run->values.size() + run->t.size() > kMaxRunValues)
    return drop(QStringLiteral("more runs than the page holds"));
  pc.runs.push_back(std::move(*run));
  // Ids order the runs, whatever order they finished in, and the lowest ids leave first. A late
  // run with an id below all of kRunsKept others is therefore removed again right here.
  std::sort(pc.runs.begin(), pc.runs.end(), [](const ClassRun& a, const ClassRun& b) { return a.id < b.id; });
  while (pc.runs.size() > kRunsKept) pc.runs.erase(pc.runs.begin());
  return name;
}

// Parses header and rows into one flat table, where column c of sample s is values[s *
// columns.size() + c]. The first failure gives nullopt, so no partly read run gets out.
// run_problem() comes first, and the cutting below relies on the form it lets through.
std::optional<ClassRun> read_run_csv(std::uint64_t id, const QByteArray& csv) {
  const std::string_view text(csv.constData(), static_cast<std::size_t>(csv.size()));
  if (!share::run_problem(text).empty()) return std::nullopt;
  ClassRun run;
  run.id = id;
  std::size_t at = text.find('\n');
  std::string_view header = text.substr(0, at);
  header.remove_prefix(4);  // "t_s,"
  while (true) {
    const auto comma = header.find(',');
    // Also catches a trailing comma: "t_s,a," leaves an empty name after "a".
    if (header.substr(0, comma).empty()) return std::nullopt;
    run.columns.emplace_back(header.substr(0, comma));
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  const std::size_t width = run.columns.size();
  ++at;
  // Each turn takes one line and moves past its newline, so the last line needs one as well.
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    std::size_t fields = 0;
    while (true) {
      const auto comma = line.find(',');
      const std::string_view field = line.substr(0, comma);
      double value = 0;
      // from_chars ignores the locale and skips no blanks. The pointer check refuses a tail, as in
      // "1.5x", an empty field fails by itself, and isfinite is needed because "inf" and "nan" do
      // parse.
      const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc() || ptr != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
      if (fields == 0) {
        run.t.push_back(value);
      } else {
        run.values.push_back(value);
      }
      ++fields;
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
    // One more than the columns, for the time: with columns a and b, "0.1,5,7" has 3 fields and
    // adds 0.1 to `t`, then 5 and 7 to `values`. A short or long row would shift every later one.
    if (fields != width + 1) return std::nullopt;
  }
  return run;
}

namespace {

// Reads the run's id as milliseconds since 1970, so 0 gives "1970-01-01 00:00:00 UTC".
std::string started_text(std::uint64_t id) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(id), Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
      .toStdString();
}

// A sheet name of at most 31 characters that no earlier one has, whatever the case.
std::string sheet_name(const std::string& wanted, std::set<std::string>& used) {
  // The suffix takes its room from the name, so the sum stays within 31: " (2)" leaves 27 of the
  // wanted name. Names are compared in lower case, as a workbook's sheets must differ by more than
  // case: after "Lab", "lab" becomes "lab (2)".
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
    std::string name = wanted.substr(0, 31 - suffix.size()) + suffix;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (used.insert(lower).second) return name;
  }
}

}  // namespace

// Lays the workbook out in two passes over the runs, first the summary rows and then a sheet per
// PC, and returns the file's bytes. What fails in making, closing or reading it back is raised as
// a runtime_error, and the folder goes on each way out.
std::string class_workbook(const ClassRoom& room) {
  // libxlsxwriter writes a file: one in a folder of the server's own (0700),
  // read back and removed with it.
  QTemporaryDir folder;
  if (!folder.isValid()) throw std::runtime_error("cannot make a folder for the workbook");
  const std::string scratch = folder.path().toStdString();
  const std::string path = scratch + "/class.xlsx";
  lxw_workbook_options options{};
  // Constant memory mode wants rows in rising order, but each run on a group's sheet starts again
  // at row 0, to the right of the one before.
  options.constant_memory = LXW_FALSE;
  // The options keep only the pointer, so `scratch` has to live until workbook_close, which makes
  // its temporary files there.
  options.tmpdir = const_cast<char*>(scratch.c_str());
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (book == nullptr) throw std::runtime_error("cannot make a workbook");
  std::set<std::string> used;
  // Taken first, so a PC named "summary" gets "summary (2)" for its sheet.
  lxw_worksheet* summary = workbook_add_worksheet(book, sheet_name("Summary", used).c_str());
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);

  // Runs may have different columns; one shared list gives each name a fixed summary column, and a
  // run without it leaves that cell blank.
  std::vector<std::string> columns;  // every run's columns, in the order first met
  for (const auto& [name, pc] : room.pcs())
    for (const ClassRun& run : pc.runs)
      for (const std::string& c : run.columns)
        if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
  const char* heads[] = {"Group", "Run", "Started", "Samples", "Seconds"};
  for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(summary, 0, c, heads[c], bold);
  for (std::size_t c = 0; c < columns.size(); ++c)
    worksheet_write_string(summary, 0, static_cast<lxw_col_t>(5 + c), ("Mean " + columns[c]).c_str(), bold);
  worksheet_write_string(summary, 0, static_cast<lxw_col_t>(5 + columns.size()), "Class", bold);

  lxw_row_t row = 1;
  for (const auto& [name, pc] : room.pcs()) {
    for (const ClassRun& run : pc.runs) {
      worksheet_write_string(summary, row, 0, name.c_str(), nullptr);
      worksheet_write_number(summary, row, 1, static_cast<double>(run.id), nullptr);
      worksheet_write_string(summary, row, 2, started_text(run.id).c_str(), nullptr);
      worksheet_write_number(summary, row, 3, static_cast<double>(run.t.size()), nullptr);
      worksheet_write_number(summary, row, 4, run.t.empty() ? 0.0 : run.t.back() - run.t.front(), nullptr);
      const std::size_t width = run.columns.size();
      for (std::size_t c = 0; c < width; ++c) {
        // No samples, no mean: the cells stay blank instead of dividing by zero.
        if (run.t.empty()) break;
        double sum = 0;
        for (std::size_t s = 0; s < run.t.size(); ++s) sum += run.values[s * width + c];
        const auto at = std::find(columns.begin(), columns.end(), run.columns[c]) - columns.begin();
        worksheet_write_number(summary, row, static_cast<lxw_col_t>(5 + at), sum / static_cast<double>(run.t.size()),
                               nullptr);
      }
      worksheet_write_string(summary, row, static_cast<lxw_col_t>(5 + columns.size()), room.class_name().c_str(),
                             nullptr);
      ++row;
    }
  }

  for (const auto& [name, pc] : room.pcs()) {
    if (pc.runs.empty()) continue;
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheet_name(name, used).c_str());
    lxw_col_t first = 0;
    for (const ClassRun& run : pc.runs) {
      const std::size_t width = run.columns.size();
      worksheet_write_string(sheet, 0, first, ("Run " + std::to_string(run.id) + ", " + started_text(run.id)).c_str(),
                             bold);
      worksheet_write_string(sheet, 1, first, "t_s", bold);
      for (std::size_t c = 0; c < width; ++c)
        worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(first + 1 + c), run.columns[c].c_str(), bold);
      // Two heading rows come first, so a sheet has room for 1,048,574 samples and the rest of a
      // longer run is left out. The summary's count and means still cover all of them.
      for (std::size_t s = 0; s < run.t.size() && s + 2 < kMaxSheetRows; ++s) {
        const auto r = static_cast<lxw_row_t>(s + 2);
        worksheet_write_number(sheet, r, first, run.t[s], nullptr);
        for (std::size_t c = 0; c < width; ++c)
          worksheet_write_number(sheet, r, static_cast<lxw_col_t>(first + 1 + c), run.values[s * width + c], nullptr);
      }
      // The time column, the values and one empty column: with 8 values a run fills columns 0 to 8
      // and the next starts at 10.
      first = static_cast<lxw_col_t>(first + width + 2);
    }
  }
  // The file is written only here, and the call also frees `book`, so neither it nor its sheets
  // may be used afterwards.
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR) throw std::runtime_error(std::string("cannot make the workbook: ") + lxw_strerror(error));
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the workbook back");
  const QByteArray data = file.readAll();
  std::string bytes(data.constData(), static_cast<std::size_t>(data.size()));
  return bytes;
}

}  // namespace korva::serve
