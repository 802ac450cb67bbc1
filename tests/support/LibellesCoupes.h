// The captions of a screen that do not fit where they are drawn: a label
// (or a check box's, radio button's or group box's caption) whose text,
// measured with its own font, is wider or taller than the room its widget
// gives it, or runs past the edge of the widget's parent. One line per
// caption cut, naming the widget's class, its text and both widths.
#pragma once

#include "ui/base/ToucheDialogue.h"
#include "ui/controles/OLCheckBox.h"
#include "ui/controles/OLGroupBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace qztest {

namespace detail {

// The columns of the widget its parent shows (from its left edge).
inline int LargeurVisible(const QWidget& w)
{
    const QWidget* parent = w.parentWidget();
    if (!parent || w.isWindow())
        return w.width();
    return std::min(w.width(), parent->width() - w.x());
}

// The width of a text without its trailing blanks, which show nothing.
inline int Largeur(const QFontMetrics& fm, QString texte)
{
    while (!texte.isEmpty() && texte.back().isSpace())
        texte.chop(1);
    return fm.horizontalAdvance(texte);
}

inline std::string Ligne(const QWidget& w, const QString& texte, int besoin, int place)
{
    return std::string(typeid(w).name()) + " \"" + texte.toStdString() + "\": " + std::to_string(besoin) + " > " +
           std::to_string(place);
}

// A caption whose text (at `texte` in its parent's coordinates) lies under
// a visible sibling stacked above it.
inline void Recouvrements(const QWidget& w, const QRect& texte, const QString& libelle, std::vector<std::string>& coupes)
{
    const QWidget* parent = w.parentWidget();
    if (!parent || w.isWindow() || texte.isEmpty())
        return;
    bool apres = false;
    for (QObject* o : parent->children()) {
        const auto* frere = qobject_cast<const QWidget*>(o);
        if (!frere || frere->isWindow())
            continue;
        if (frere == &w) {
            apres = true;
            continue;
        }
        if (apres && frere->isVisibleTo(parent) && frere->geometry().intersects(texte))
            coupes.push_back(Ligne(w, libelle, 0, 0) + " under " + typeid(*frere).name() + " " +
                             frere->objectName().toStdString());
    }
}

} // namespace detail

inline std::vector<std::string> LibellesCoupes(const QWidget& racine)
{
    std::vector<std::string> coupes;
    QList<const QWidget*> widgets{&racine};
    for (QWidget* w : racine.findChildren<QWidget*>())
        widgets.push_back(w);
    for (const QWidget* w : widgets) {
        if (!w->isVisibleTo(&racine) && w != &racine)
            continue;
        const QFontMetrics fm(w->font());
        const int visible = detail::LargeurVisible(*w);
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            const QString texte = l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())
                                      ? QString()
                                      : TexteSansAccelerateur(l->text());
            if (texte.isEmpty())
                continue;
            const QRect contenu = l->contentsRect();
            const int marge = 2 * std::max(0, l->margin());
            const int place = std::min(contenu.width(), visible - contenu.x()) - marge;
            if (l->wordWrap()) {
                const int hauteur = fm.boundingRect(QRect(0, 0, std::max(1, place), 100000),
                                                    Qt::TextWordWrap, texte).height();
                if (hauteur > contenu.height() - marge)
                    coupes.push_back(detail::Ligne(*l, texte, hauteur, contenu.height() - marge) + " (rows)");
                continue;
            }
            int besoin = 0;
            const QStringList lignes = texte.split('\n');
            for (const QString& ligne : lignes)
                besoin = std::max(besoin, detail::Largeur(fm, ligne));
            if (besoin > place)
                coupes.push_back(detail::Ligne(*l, texte, besoin, place));
            const int hauteur = fm.height() * static_cast<int>(lignes.size());
            if (hauteur > contenu.height() - marge)
                coupes.push_back(detail::Ligne(*l, texte, hauteur, contenu.height() - marge) + " (rows)");
            detail::Recouvrements(*l, QRect(l->geometry().topLeft() + contenu.topLeft(), QSize(besoin, hauteur)),
                                  texte, coupes);
        } else if (const auto* c = dynamic_cast<const TOLCustomCBRB*>(w)) {
            const QString texte = TexteSansAccelerateur(c->Caption());
            if (texte.isEmpty() || c->WordWrap())
                continue;
            // The box (11 pixels) and 6 pixels on either side of the caption.
            const int place = visible - 11 - 12;
            const int besoin = detail::Largeur(fm, texte);
            if (besoin > place)
                coupes.push_back(detail::Ligne(*c, texte, besoin, place));
            detail::Recouvrements(*c, QRect(c->geometry().topLeft() + QPoint(17, 0), QSize(besoin, c->height())),
                                  texte, coupes);
        } else if (const auto* g = dynamic_cast<const TOLCustomGroupBox*>(w)) {
            const int besoin = detail::Largeur(fm, g->Caption());
            if (besoin > visible)
                coupes.push_back(detail::Ligne(*g, g->Caption(), besoin, visible));
        }
    }
    return coupes;
}

} // namespace qztest
