/*
 * Shows a progress bar that fills a captioned window, widening the window so that the caption
 * fits. Avancer updates the caption, then the bar, and never narrows the form.
 */
#include "ui/dialogues/Progression.h"

#include "ui/dialogues/OLBoiteDeDialogue.h"

#include <QProgressBar>

TFicheProgression::TFicheProgression(QWidget* proprietaire, const std::string& Texte)
    : QDialog(proprietaire, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Not modal, but the other windows take no input while it is shown.
    setWindowModality(Qt::ApplicationModal);
    resize(315, 23);
    barre_ = new QProgressBar(this);
    barre_->setGeometry(rect());
    setWindowTitle(TexteQt(Texte));
}

int TFicheProgression::LargeurTexte(const QString& t) const { return fontMetrics().horizontalAdvance(t); }

void TFicheProgression::showEvent(QShowEvent* e)
{
    if (width() < LargeurTexte(windowTitle()) + 16)
        resize(LargeurTexte(windowTitle()) + 16, height());
    QDialog::showEvent(e);
}

void TFicheProgression::resizeEvent(QResizeEvent*) { barre_->setGeometry(rect()); }

void TFicheProgression::Avancer(const std::string& Texte, int Valeur, int Maximum)
{
    const QString t = TexteQt(Texte);
    if (!Texte.empty() && t != windowTitle()) {
        // A hidden form is not widened here, since showEvent measures the caption when it appears.
        if (isVisible() && width() < LargeurTexte(t) + 16)
            resize(LargeurTexte(t) + 16, height());
        setWindowTitle(t);
    }
    // The maximum goes first because QProgressBar ignores a value outside its range; 12 of 10 is
    // shown as 10.
    barre_->setMaximum(Maximum);
    barre_->setValue(std::min(Valeur, Maximum));
}
