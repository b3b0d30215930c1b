// Checks of a lab window against its control table: where each control sits, the
// order the Tab key visits them, and where the focus starts.
#pragma once

#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

#include "korva/forms/look.h"
#include "korva/forms/twips.h"

namespace korva::testing {

struct Placed {
  const char* name;
  forms::Place place;  // twips, relative to the form or frame that holds it
};

// Each control of `table` sits at its place.
inline void expect_places(const QWidget& form, std::initializer_list<Placed> table) {
  for (const Placed& p : table) {
    const auto* widget = form.findChild<const QWidget*>(QString::fromUtf8(p.name));
    ASSERT_NE(widget, nullptr) << p.name;
    EXPECT_EQ(widget->geometry(), forms::to_pixels(p.place)) << p.name;
  }
}

// The names of the controls that Tab visits, from the one that has the focus once
// the form has shown, round to just before it comes back.
inline QStringList tab_order(QWidget& form) {
  QStringList names;
  QWidget* first = form.focusWidget();
  if (!first) return names;
  QWidget* at = first;
  do {
    if ((at->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !at->objectName().isEmpty() &&
        at->isVisibleTo(&form))
      names << at->objectName();
    at = at->nextInFocusChain();
  } while (at && at != first && names.size() < 64);
  return names;
}

// What a student would see clipped. Every control draws in the form font, and in
// it every caption fits its control: a button's caption with room for the bevel, a
// frame's caption on its top edge, each word of a label that breaks its caption into
// lines within the label's width and all its lines within its height; a label that
// sizes itself covers no other control; a single-line box is tall enough for a line.
inline void expect_texts_fit(const QWidget& form) {
  ASSERT_TRUE(forms::form_font_has_design_metrics())
      << "no face with Arial's metrics is installed (scripts/install-deps.sh installs "
         "fonts-liberation2): the windows' captions do not fit";
  EXPECT_EQ(form.font(), forms::form_font());
  const QFontInfo form_face(form.font());
  for (const QWidget* w : form.findChildren<const QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(u"qt_")) continue;
    const std::string what = name.toStdString();
    EXPECT_EQ(QFontInfo(w->font()).family(), form_face.family()) << what;
    EXPECT_EQ(w->font().pointSizeF(), form.font().pointSizeF()) << what;
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
      const QSize text = fm.size(Qt::TextShowMnemonic, button->text());
      EXPECT_LE(text.width() + 8, w->width()) << what << ": " << button->text().toStdString();
      EXPECT_LE(text.height() + 4, w->height()) << what;
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
      const int caption = fm.size(Qt::TextShowMnemonic, frame->title()).width();
      EXPECT_LE(caption + 3 * fm.averageCharWidth(), w->width()) << what;
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
      const QRect inside = label->contentsRect();
      if (label->wordWrap()) {
        const QStringList words =
            label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& word : words)
          EXPECT_LE(fm.horizontalAdvance(word), inside.width()) << what << ": " << word.toStdString();
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << what;
      } else {
        const QSize text = fm.size(Qt::TextShowMnemonic, label->text());
        EXPECT_LE(text.width(), inside.width()) << what;
        EXPECT_LE(text.height(), inside.height()) << what;
      }
      for (const QWidget* other : w->parentWidget()->findChildren<const QWidget*>(
               QString(), Qt::FindDirectChildrenOnly)) {
        if (other != w && !other->objectName().isEmpty() && other->isVisibleTo(&form)) {
          EXPECT_FALSE(w->geometry().intersects(other->geometry()))
              << what << " runs under " << other->objectName().toStdString();
        }
      }
    } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)) {
      EXPECT_LE(w->minimumSizeHint().height(), w->height()) << what;
    }
  }
}

}  // namespace korva::testing
