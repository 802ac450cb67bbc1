/*
 * Shows a frameless waiting form with a painted hourglass above a text band. The constructor fixes
 * the width from the text, and paintEvent derives the picture from the resulting size.
 */
#include "ui/dialogues/Patience.h"

#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/style/OLStyle.h"

#include <QLabel>
#include <QPainter>

TPatienter::TPatienter(QWidget* proprietaire, const std::string& Texte)
    : QWidget(proprietaire, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Patientez"));
    // The other windows take no input while it is shown.
    setWindowModality(Qt::ApplicationModal);
    resize(172, 203);
    texte_ = new QLabel(this);
    texte_->setAlignment(Qt::AlignCenter);
    texte_->setAutoFillBackground(true);
    QPalette palette = texte_->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0x80));
    palette.setColor(QPalette::WindowText, Qt::white);
    texte_->setPalette(palette);
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(10);
    police.setBold(true);
    texte_->setFont(police);
    const QString t = TexteQt(Texte);
    const int largeurTexte = QFontMetrics(police).horizontalAdvance(t);
    // The starting width of 172 holds a text of up to 164 pixels. One of 200 widens the form to
    // 216, and the label, placed after this, then takes 212.
    if (width() - 4 < largeurTexte + 4)
        resize(largeurTexte + 16, height());
    texte_->setText(t);
    texte_->setGeometry(2, height() - 2 - 31, width() - 4, 31);
}

void TPatienter::paintEvent(QPaintEvent*)
{
    // A white panel with a raised edge, and an hourglass above the band.
    QPainter p(this);
    PeindreFaceEncadree(this, p, Qt::white, QColor(0xA0, 0xA0, 0xA0));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF zone(2, 2, width() - 4, height() - 4 - 31);
    // At the starting size the zone is 168 by 168, so l is 67.2.
    const qreal l = std::min(zone.width(), zone.height()) * 0.4;
    const QPointF c = zone.center();
    // The corners run top left, top right, bottom left, bottom right, so two edges cross in the
    // middle and make the hourglass.
    QPolygonF sablier({c + QPointF(-l / 2, -l * 0.6), c + QPointF(l / 2, -l * 0.6), c + QPointF(-l / 2, l * 0.6),
                       c + QPointF(l / 2, l * 0.6)});
    p.setPen(QPen(QColor(0, 0, 0x80), 2));
    p.setBrush(QColor(0xF0, 0xD0, 0x80));
    p.drawPolygon(sablier);
}

