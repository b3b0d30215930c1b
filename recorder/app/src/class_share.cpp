/*
 * Shares finished runs with the class through one active link, which sets itself up on its own
 * thread and is polled by a timer on the window's thread. A link turned off is asked to finish and
 * set aside, and the next starts only once it has ended; runs that come in between wait as
 * functions that make their text. Each poll turns the link's state into a state and a line of text
 * for the window. The dialog edits the stored choice, and the switch joins it to a tick box.
 */
#include "class_share.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>
#include <cstdio>
#include <mutex>

#include "outbox.h"
#include "trusted_file.h"

namespace korva::recorder {

namespace {

QSettings user_settings() { return {QSettings::IniFormat, QSettings::UserScope, "korvalab", "recorder"}; }

constexpr auto kWatchMs = 200;

// A blank field becomes nullopt, meaning not chosen, rather than an empty name: " lab " gives
// "lab", two spaces give nothing.
std::optional<std::string> given(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

// A host with a colon in it is an IPv6 address; the brackets keep its colons apart from the
// port's.
QString broker_text(const share::Broker& broker) {
  const QString host = QString::fromStdString(broker.host);
  return (host.contains(':') ? "[" + host + "]" : host) + ":" + QString::number(broker.port);
}

}  // namespace

// What the link's thread found when it set up: where it shares.
struct ShareWhere {
  std::mutex mutex;
  QString text;
};

// Throws on the first name that is not allowed, so a caller gets a whole setting or none. The
// dialog calls it to check what was typed, the link's function to connect.
share::ClassSetting class_setting_of(const ShareChoice& choice) {
  share::ClassSetting s;
  if (const auto broker = given(choice.broker)) s.broker = share::parse_broker(*broker, "the broker");
  auto named = [](const QString& text, const char* what) -> std::optional<std::string> {
    const auto name = given(text);
    if (!name) return std::nullopt;
    if (const std::string problem = share::name_problem(*name); !problem.empty())
      throw share::BadClassSetting(std::string(what) + " '" + *name + "': " + problem);
    return name;
  };
  s.class_name = named(choice.class_name, "the class");
  s.name = named(choice.name, "the PC's name");
  if (const auto file = given(choice.password_file)) s.password_file = std::filesystem::path(*file);
  if (const auto file = given(choice.cafile)) s.cafile = std::filesystem::path(*file);
  return s;
}

ClassShare::ClassShare(QObject* parent) : QObject(parent) {
  QSettings settings = user_settings();
  settings.beginGroup("share");
  choice_.broker = settings.value("broker").toString();
  choice_.class_name = settings.value("class").toString();
  choice_.name = settings.value("name").toString();
  choice_.password_file = settings.value("password_file").toString();
  choice_.cafile = settings.value("cafile").toString();
  const bool on = settings.value("on", false).toBool();
  settings.endGroup();
  watch_.setInterval(kWatchMs);
  connect(&watch_, &QTimer::timeout, this, &ClassShare::watch);
  if (on) set_on(true);
}

ClassShare::~ClassShare() {
  // Each link says "offline" and puts the runs it was given in the outbox; the
  // links end together, so the window's end waits for one acknowledgement.
  if (link_) link_->finish(1.0);
  link_.reset();
  ending_.clear();
  // Runs finished while a link turned off was still ending, and none started
  // yet: into the outbox, for the next sharer.
  if (waiting_runs_.empty()) return;
  // An exception leaving a destructor would end the program, so a failure is printed instead. The
  // outbox is opened only now, after the links that may hold it are gone.
  try {
    share::Outbox box(share::default_outbox());
    for (const auto& make : waiting_runs_) {
      const std::string csv = make();
      if (share::run_problem(csv).empty()) box.add(csv);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recorder: the runs to share could not be put in the outbox: %s\n", e.what());
  }
}

std::filesystem::path ClassShare::outbox() { return share::default_outbox(); }

// A lab setting that cannot be read counts as an empty one, so the window still works. The reason
// goes to problem, which may be null.
share::ClassSetting ClassShare::lab_setting(QString* problem) {
  try {
    return share::lab_setting();
  } catch (const std::exception& e) {
    if (problem != nullptr) *problem = QString::fromStdString(e.what());
    return {};
  }
}

void ClassShare::set_on(bool on) {
  if (on != on_) {
    QSettings settings = user_settings();
    settings.setValue("share/on", on);
  }
  on_ = on;
  if (!on) {
    if (link_) {
      // The link is not destroyed here: it moves to ending_, and watch() drops it once it has
      // ended. The state is Off at once, even while the link is still finishing.
      link_->finish(1.0);
      ending_.push_back(std::move(link_));
    }
    state_ = State::Off;
    text_.clear();
    emit changed();
  } else if (!link_) {
    start_link();
  }
  // The timer runs on after sharing is turned off, or nothing would remove the links in ending_.
  if (link_ || !ending_.empty()) watch_.start();
}

void ClassShare::set_choice(const ShareChoice& choice) {
  choice_ = choice;
  QSettings settings = user_settings();
  settings.beginGroup("share");
  settings.setValue("broker", choice.broker);
  settings.setValue("class", choice.class_name);
  settings.setValue("name", choice.name);
  settings.setValue("password_file", choice.password_file);
  settings.setValue("cafile", choice.cafile);
  settings.endGroup();
  // Turning off and on replaces a running link: the old one goes to ending_, start_link() sees it
  // there and returns with the state at Starting, and a later watch() starts the new one.
  if (on_) {
    // Shares anew, with the new choice.
    set_on(false);
    set_on(true);
  }
}

void ClassShare::start_link() {
  state_ = State::Starting;
  text_.clear();
  emit changed();
  // A link turned off holds the outbox until it has said "offline": the new
  // one starts once it has ended (watch()).
  if (!ending_.empty()) return;
  // The link's function runs on another thread, so it gets its own copy and does not touch
  // choice_. The shared pointer below keeps the text alive for both sides, whichever goes first.
  const ShareChoice choice = choice_;
  auto where = std::make_shared<ShareWhere>();
  link_ = std::make_unique<share::ClassLink>(
      [choice, where] {
        // The lab's setting first: which broker a PC reports to, and under
        // which name, is the lab's to say where it says it.
        const share::Connection c = share::connection_of(share::lab_setting(), class_setting_of(choice));
        const std::lock_guard lock(where->mutex);
        where->text = QString::fromStdString(c.class_name + "/" + c.name) + " " + broker_text(c.broker);
        return c;
      },
      share::default_outbox());
  link_->start();
  for (auto& run : waiting_runs_) link_->add_run(std::move(run));
  waiting_runs_.clear();
  where_ = where;
  watch_.start();
}

void ClassShare::watch() {
  std::erase_if(ending_, [](const auto& link) { return link->ended(); });
  // Makes good the start that start_link() put off. It comes after the erase, so the tick that
  // sees the last old link ended also starts the new one.
  if (on_ && !link_ && ending_.empty()) start_link();
  if (!link_) {
    if (ending_.empty()) watch_.stop();
    return;
  }
  State state = State::Starting;
  switch (link_->state()) {
    case share::ClassLink::State::Starting: state = State::Starting; break;
    case share::ClassLink::State::Waiting: state = State::Waiting; break;
    case share::ClassLink::State::Connected: state = State::Connected; break;
    case share::ClassLink::State::OtherSharer: state = State::OtherSharer; break;
    // A link switched off was moved to ending_, so one that has ended while still in link_ was not
    // stopped from here, and it is shown as a failure.
    case share::ClassLink::State::Failed:
    case share::ClassLink::State::Ended: state = State::Failed; break;
  }
  QString where;
  {
    const std::lock_guard lock(where_->mutex);
    where = where_->text;
  }
  const std::size_t waiting = link_->runs_waiting();
  QString text;
  // With where as "lab/pc3 teacher-pc:1883", section(' ', 0, 0) gives the part before the first
  // space and section(' ', 1) all after it. Until the link's thread has filled it, both are empty.
  switch (state) {
    case State::Off: break;
    case State::Starting: text = tr("starting"); break;
    case State::Waiting: text = tr("waiting for the broker (%1)").arg(where.section(' ', 1)); break;
    case State::Connected: text = tr("connected: %1 on %2").arg(where.section(' ', 0, 0), where.section(' ', 1)); break;
    case State::OtherSharer: text = tr("korvalab share is sharing this PC: the runs go to it"); break;
    case State::Failed: text = tr("cannot share: %1").arg(QString::fromStdString(link_->problem())); break;
  }
  if (waiting > 0 && state != State::Failed) text += tr("; runs waiting: %1").arg(waiting);
  if (const std::string problem = link_->problem(); !problem.empty() && state != State::Failed)
    text += "; " + QString::fromStdString(problem);
  // The timer looks five times a second, so changed() goes out only when the state or the text
  // differs.
  if (state != state_ || text != text_) {
    state_ = state;
    text_ = text;
    emit changed();
  }
}

QString ClassShare::text() const { return state_ == State::Off ? tr("not shared") : text_; }

std::size_t ClassShare::runs_waiting() const { return link_ ? link_->runs_waiting() : 0; }

// The run is copied, so the window may change or delete its own afterwards. The text is made only
// when the function is called, and copies of the function share the one run.
void ClassShare::share_run(const Run& run, const Quantities& quantities) {
  if (!on_ || run.empty()) return;
  auto copy = std::make_shared<const Run>(run);
  auto make = [copy, quantities] { return csv_text(*copy, quantities); };
  if (link_) link_->add_run(std::move(make));
  else waiting_runs_.push_back(std::move(make));
}

ShareDialog::ShareDialog(const ShareChoice& choice, const share::ClassSetting& lab, QWidget* parent)
    : QDialog(parent), problem_(new QLabel) {
  setWindowTitle(tr("Share with the class"));
  auto* form = new QFormLayout;
  // The arrays here and fields_ share one order: broker, class, name, password file, CA file.
  // choice() reads by the same indexes, so a new field needs the same place in each.
  const QString texts[] = {choice.broker, choice.class_name, choice.name, choice.password_file, choice.cafile};
  const char* const labels[] = {QT_TR_NOOP("&Broker (host[:port]):"), QT_TR_NOOP("&Class:"),
                                QT_TR_NOOP("This PC's &name:"), QT_TR_NOOP("&Password file:"),
                                QT_TR_NOOP("TLS &authority (CA file):")};
  const std::optional<std::string> from_lab[] = {
      lab.broker ? std::optional<std::string>(lab.broker->host + ":" + std::to_string(lab.broker->port))
                 : std::nullopt,
      lab.class_name, lab.name,
      lab.password_file ? std::optional<std::string>(lab.password_file->string()) : std::nullopt,
      lab.cafile ? std::optional<std::string>(lab.cafile->string()) : std::nullopt};
  const QString placeholders[] = {QStringLiteral("teacher-pc"), QStringLiteral("lab"), QString::fromStdString(share::host_name()), QString(),
                                  tr("none: no TLS")};
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    auto* field = new QLineEdit(texts[i]);
    field->setPlaceholderText(placeholders[i]);
    // The lab's value replaces the user's. Read-only is also the mark by which choice() leaves the
    // field out and accept() does not insist on a broker.
    if (from_lab[i]) {
      field->setText(QString::fromStdString(*from_lab[i]));
      field->setReadOnly(true);
      field->setToolTip(tr("Set by the lab's class setting"));
    }
    fields_[i] = field;
    form->addRow(tr(labels[i]), field);
  }
  problem_->setWordWrap(true);
  problem_->setStyleSheet("color: #b00020");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &ShareDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ShareDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
}

ShareChoice ShareDialog::choice() const {
  // What the lab gives is not the user's choice: it is kept empty, so that
  // the lab's setting, when it changes, is the one used.
  auto own = [this](std::size_t i) { return fields_[i]->isReadOnly() ? QString() : fields_[i]->text().trimmed(); };
  return {own(0), own(1), own(2), own(3), own(4)};
}

void ShareDialog::accept() {
  try {
    const ShareChoice c = choice();
    const share::ClassSetting own = class_setting_of(c);
    if (!own.broker && !fields_[0]->isReadOnly()) throw share::BadClassSetting("the broker is needed: its host name or address");
    // Called for its exception alone, the result being dropped: a problem with the password file
    // is told while the dialog is still open.
    if (own.password_file) share::password_from(*own.password_file);
  } catch (const std::exception& e) {
    problem_->setText(QString::fromStdString(e.what()));
    return;
  }
  QDialog::accept();
}

ShareSwitch::ShareSwitch(ClassShare& share, QWidget* parent)
    : QWidget(parent), share_(share), box_(new QCheckBox(tr("&Share with the class"))), state_(new QLabel),
      where_(new QPushButton(tr("Where..."))) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box_);
  layout->addWidget(where_);
  layout->addWidget(state_, 1);
  state_->setWordWrap(true);
  box_->setChecked(share_.on());
  connect(box_, &QCheckBox::toggled, this, [this](bool on) {
    // The first time, where to share is asked unless the lab's setting says.
    if (on && share_.choice().broker.isEmpty() && !ClassShare::lab_setting(nullptr).broker && !choose()) {
      // Without the blocker, unticking would emit toggled again and run this function a second
      // time.
      const QSignalBlocker quiet(box_);
      box_->setChecked(false);
      return;
    }
    share_.set_on(on);
  });
  connect(where_, &QPushButton::clicked, this, [this] { choose(); });
  connect(&share_, &ClassShare::changed, this, &ShareSwitch::show_state);
  // The share may have emitted changed() in its own constructor, before this connection was made,
  // so the state is read once here.
  show_state();
}

// Cancelling leaves the stored choice and a running share as they were; OK goes through
// set_choice(), which restarts a running share.
bool ShareSwitch::choose() {
  QString problem;
  const share::ClassSetting lab = ClassShare::lab_setting(&problem);
  ShareDialog dialog(share_.choice(), lab, this);
  if (!problem.isEmpty()) dialog.problem()->setText(problem);
  if (dialog.exec() != QDialog::Accepted) return false;
  share_.set_choice(dialog.choice());
  return true;
}

void ShareSwitch::show_state() {
  const QSignalBlocker quiet(box_);
  box_->setChecked(share_.on());
  state_->setText(share_.text());
}

}  // namespace korva::recorder
