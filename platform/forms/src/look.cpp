#include "korva/forms/look.h"

#include <QApplication>
#include <QIcon>
#include <QFontDatabase>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

namespace korva::forms {

namespace {

constexpr int kFormPointSize = 8;

// Faces with Arial's character widths, best first.
const QStringList& design_faces() {
  static const QStringList faces{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                 QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                                 QStringLiteral("Helvetica")};
  return faces;
}

QString installed_design_face() {
  for (const QString& face : design_faces())
    if (QFontDatabase::hasFamily(face)) return face;
  return {};
}

}  // namespace

QFont form_font() {
  static const QFont font = [] {
    const QString face = installed_design_face();
    QFont chosen = face.isEmpty() ? QFont() : QFont(face);
    chosen.setStyleHint(QFont::SansSerif);
    chosen.setPointSize(kFormPointSize);
    return chosen;
  }();
  return font;
}

bool form_font_has_design_metrics() { return !installed_design_face().isEmpty(); }

void use_sans_font() {
  const QString face = installed_design_face();
  if (face.isEmpty()) return;
  QFont font = QApplication::font();
  font.setFamily(face);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}

void use_board_icon(const char* desktop_entry) {
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) icon.addFile(QStringLiteral(":/korvalab/korvalab-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QString::fromUtf8(desktop_entry));
}

void use_form_style() {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
}

}  // namespace korva::forms
