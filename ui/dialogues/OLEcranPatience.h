// The waiting form that keeps a trace: a text, an optional gauge, an
// optional trace memo and an interrupt button that becomes "&Fermer" once
// the work is over; TerminerTraitement then waits, running the event loop,
// until the button is clicked or the form is closed.
#pragma once

#include "ui/style/OLSkinnable.h"

#include <QWidget>

#include <memory>
#include <string>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Painted in the colour set of its skin data (background Nuance1, border
// Nuance6), the grey set without skin data.
class TFichePatience : public QWidget, public TOLSkinnableControle {
    Q_OBJECT
public:
    // Interruptible: the button is enabled from the start (otherwise only
    // once the work is over).
    TFichePatience(QWidget* proprietaire, const std::string& Texte, bool AvecJauge, bool AvecTrace,
                   bool Interruptible, bool AjouterEnTete);

    void AjouterTrace(const std::string& Texte);
    // Marks the work over and waits for the click (or the form's closing).
    void TerminerTraitement();
    void AjusterTaille();

    bool Interrompu() const { return interrompu_; }
    bool TraitementTermine() const { return traitementTermine_; }
    bool AjouterEnTete = false;
    std::string Trace() const;
    QPushButton* BtnInterrompre() const { return bouton_; }
    QProgressBar* ProgressBar() const { return jauge_; }
    QLabel* PanelTexte() const { return texte_; }

protected:
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void disposer();

    QLabel* texte_;
    QWidget* panelBouton_;
    QPushButton* bouton_;
    QWidget* panelGauge_;
    QLabel* pourcent_;
    QProgressBar* jauge_;
    QWidget* panelTrace_;
    QPlainTextEdit* memo_;
    bool interrompu_ = false;
    bool traitementTermine_ = false;
    bool ferme_ = false;
    QEventLoop* attente_ = nullptr;
};

// The waiting form set up and not shown: its skin data (none: the grey
// set), the window title Titre, the text line Texte, the gauge shown with
// AvecJauge, the trace with AvecTrace, new trace lines at the top with
// AjouterEnTete; the button enabled when Interruptible and its panel
// shown when Interruptible or with the trace; a form that is not
// interruptible is over from the start, its button reading "&Fermer". The
// caller owns the form.
std::unique_ptr<TFichePatience> CreerFichePatience(TOLbsSkinData* SkinData, const std::string& Titre,
                                                   const std::string& Texte, bool AjouterEnTete, bool AvecTrace,
                                                   bool Interruptible, bool AvecJauge);
