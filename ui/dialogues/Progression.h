// The plain progress form: a caption and a progress bar; the form widens
// to a caption wider than it.
#pragma once

#include <QDialog>

#include <string>

class QProgressBar;

class TFicheProgression : public QDialog {
    Q_OBJECT
public:
    TFicheProgression(QWidget* proprietaire, const std::string& Texte);
    QProgressBar* BarreDeProgression() const { return barre_; }
    // A new caption (widening the form when shown), the bar's maximum and
    // position (at most the maximum).
    void Avancer(const std::string& Texte, int Valeur, int Maximum);
    int LargeurTexte(const QString& t) const;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QProgressBar* barre_;
};
