// What a window shown to a person must hold, as checks for the window tests:
// every caption fits its widget, no two widgets overlap except a frame and
// what it holds, and every widget lies inside the window (a frame's children
// inside the frame's width; the frame cuts them off below).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <string>
#include <vector>

namespace feldwerk::testing {

// The text a caption shows: "&" marks its mnemonic.
inline QString Shown(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

inline std::string Name(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                     : w->objectName().toStdString();
}

// Frames whose children may stand on them.
inline bool IsFrame(const QWidget* w) {
    return w->metaObject() == &QFrame::staticMetaObject;
}

inline bool IsControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QScrollBar*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QMenuBar*>(w) || IsFrame(w);
}

// The visible controls of window, without the parts inside other controls.
inline std::vector<QWidget*> Controls(QWidget& window) {
    std::vector<QWidget*> found;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !IsControl(w)) continue;
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget()) {
            part = part || (IsControl(p) && !IsFrame(p));
        }
        if (!part) found.push_back(w);
    }
    return found;
}

// The frame that holds w, or the window.
inline QWidget* Group(QWidget* w, QWidget& window) {
    for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget()) {
        if (IsFrame(p)) return p;
    }
    return &window;
}

inline QRect InWindow(QWidget* w, QWidget& window) {
    return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
}

// Every caption of a label, button, check box or option button fits its
// widget; so do the texts of the boxes named in boxes. A field name may be
// cut in the middle when its tooltip holds it whole.
inline void ExpectCaptionsFit(QWidget& window, const std::string& where,
                              const std::vector<std::string>& boxes = {}) {
    for (QWidget* w : Controls(window)) {
        const QFontMetrics fm = w->fontMetrics();
        QStyle* style = w->style();
        const std::string name = where + ": " + Name(w);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(room.width()), room.height()) << name;
                continue;
            }
            EXPECT_LE(fm.horizontalAdvance(Shown(label->text())) + std::max(0, label->indent()),
                      room.width())
                << name << " \"" << label->text().toStdString() << "\"";
            EXPECT_LE(fm.height(), room.height()) << name;
            if (label->text().contains(QChar(0x2026))) {
                EXPECT_TRUE(label->objectName().startsWith("fldBez(")) << name << " is cut";
                EXPECT_FALSE(label->toolTip().isEmpty()) << name;
            }
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            int need = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
            if (!check->text().isEmpty()) {
                need += style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) +
                        fm.horizontalAdvance(Shown(check->text()));
            }
            EXPECT_LE(need, check->width()) << name;
            EXPECT_LE(style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w), check->height())
                << name;
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            int need = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
            if (!radio->text().isEmpty()) {
                need += style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) +
                        fm.horizontalAdvance(Shown(radio->text()));
            }
            EXPECT_LE(need, radio->width()) << name;
            EXPECT_LE(style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, w),
                      radio->height())
                << name;
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            const int padding = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            EXPECT_LE(fm.horizontalAdvance(Shown(button->text())) + padding, button->width())
                << name << " \"" << button->text().toStdString() << "\"";
            EXPECT_FALSE(button->text().contains(QChar(0x2026))) << name << " is cut";
            EXPECT_LE(fm.height(), button->height()) << name;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            bool listed = false;
            for (const auto& prefix : boxes) listed = listed || Name(w).starts_with(prefix);
            if (!listed) continue;
            // Its frame and its margins: two pixels each on either side.
            EXPECT_LE(fm.horizontalAdvance(edit->text()) + 8, edit->width())
                << name << " \"" << edit->text().toStdString() << "\"";
            EXPECT_LE(fm.height(), edit->height()) << name;
        }
    }
}

// Every button, check box and option button says in its tooltip what it does.
inline void ExpectTooltips(QWidget& window, const std::string& where) {
    for (QWidget* w : Controls(window)) {
        if (!qobject_cast<QAbstractButton*>(w)) continue;
        EXPECT_FALSE(w->toolTip().isEmpty()) << where << ": " << Name(w) << " has no tooltip";
    }
}

// No two controls of one group overlap; each lies inside the window, a
// frame's children inside the frame's width.
inline void ExpectNothingOverlapsOrLeaves(QWidget& window, const std::string& where) {
    const std::vector<QWidget*> controls = Controls(window);
    const QRect whole = window.rect();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        QWidget* group = Group(a, window);
        const QRect ra = InWindow(a, window);
        const std::string name = where + ": " + Name(a);
        if (group == &window) {
            EXPECT_TRUE(whole.contains(ra))
                << name << " at " << ra.x() << "," << ra.y() << " " << ra.width() << "x"
                << ra.height() << " outside " << whole.width() << "x" << whole.height();
        } else {
            const QRect rg = InWindow(group, window);
            EXPECT_GE(ra.left(), rg.left()) << name << " left of its frame";
            EXPECT_LE(ra.right(), rg.right()) << name << " right of its frame";
        }
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* b = controls[j];
            if (Group(b, window) != group || a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            EXPECT_FALSE(ra.intersects(InWindow(b, window))) << name << " overlaps " << Name(b);
        }
    }
}

}  // namespace feldwerk::testing
