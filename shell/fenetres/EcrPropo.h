// TAboutBox: the program's about box: the logo, the product's name and
// version, the maker's notice and contacts, a link to the maker's web site
// and one that starts an e-mail to its support. Every text comes from the
// language module.
//
// Main thread only.
#pragma once

#include "ui/dialogues/OLSkinFormArrondie.h"

#include <functional>

class QLabel;
class TOLbsSkinButton;

// A rounded skinned form, its title band with the close button only.
class TAboutBox : public TOLSkinFormArrondie {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Hands an address to the system's default program; only http, https
    // and mailto addresses are opened. False when nothing was opened.
    static std::function<bool(const QString& adresse)>& OuvrirLien();

    void LabelWebClick();
    void LabelEMailClick();

    QLabel* ImageLogo;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Commentaires;
    QLabel* Societe;
    QLabel* BoitePostale;
    QLabel* Ville;
    QLabel* Telephone;
    QLabel* Fax;
    QLabel* Fax2;
    QLabel* Label2;
    QLabel* LabelEMail;
    QLabel* Label1;
    QLabel* LabelWeb;
    TOLbsSkinButton* OkButton;

    // Escape and the title's cross end with the result 2, as the button.
    void reject() override { done(2); }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
};

// Shows the about box modally.
void AfficherAPropos(QWidget* parent = nullptr);

// The program's logo, drawn (w x h).
QImage LogoAPropos(int largeur, int hauteur);
