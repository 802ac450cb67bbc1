// A frame that shows one of the program's own formatted documents (help
// and assistant texts, messages described for translators) in a text
// browser with its own scroll bars, sized to the document's page.
//
// The documents are RTF files of the program's document folder
// (<data folder>/FichiersRTF/<name>.rtf); their text is given and read as
// RTF (ui/texte/RtfDocument.h). In display mode the text is read-only and a
// single click on a link follows it; only http and https links open,
// through the replaceable opener OuvrirLien (the desktop's browser by
// default). In design mode the formatted text is edited in place, and its
// pictures are selected, moved, resized keeping their ratio and deleted
// with the mouse (ui/texte/EditionImagesTexte.h).
// Main thread only.
#pragma once

#include "ui/style/OLSkinnable.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QScrollBar;
class QTextBrowser;
class QUrl;
class TEditionImagesTexte;

enum TOLModeEditeur : std::uint8_t { OLMVisualisation = 0, OLMConception = 1 };
enum TOLTypeEditeur : std::uint8_t { OLAucun = 0, OLBoite = 1, OLInformation = 2, OLConfirmation = 3, OLAide = 4 };

// The page of a document, in twips (1440 per inch).
struct TTextHeader {
    int PageWidth = 0;
    int PageHeight = 0;
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginRight = 0;
    int MarginBottom = 0;
};

// a * b / c rounded to the nearest integer; -1 when c is 0.
int MulDiv(int a, int b, int c);

class TOLSkinCadreEditeur : public QWidget, public TOLSkinnableControle {
    Q_OBJECT
public:
    explicit TOLSkinCadreEditeur(QWidget* proprietaire = nullptr);
    ~TOLSkinCadreEditeur() override;

    TOLModeEditeur Mode() const { return mode_; }
    void SetMode(TOLModeEditeur mode);
    TOLTypeEditeur TypeEditeur = OLAucun;

    // Loads <name>.rtf of the document folder; the name is cleared (and
    // the frame left empty) when there is no such file, or when it cannot
    // be read as RTF (too large, not RTF: the reason goes to the log).
    const std::string& FichierRTF() const { return fichierRTF_; }
    void SetFichierRTF(const std::string& nom);
    // <data folder>/FichiersRTF/
    static std::string DossierDocuments();

    // The page; writing it sizes the frame to the page.
    TTextHeader Header() const { return header_; }
    void SetHeader(const TTextHeader& header);
    // The document as RTF. A text that cannot be read leaves the frame
    // empty (the reason goes to the log).
    std::string TexteRTF() const;
    void SetTexteRTF(const std::string& rtf);

    // Opens the link when it is an http or https address.
    void EditeurHyperLinkEvent(const QUrl& url);
    // How links are opened; tests replace it.
    static std::function<void(const QUrl&)> OuvrirLien;

    QTextBrowser* Editeur() const { return editeur_; }
    TEditionImagesTexte* EditionImages() const { return images_; }
    QScrollBar* FScrollBarVert() const { return barreVert_; }
    QScrollBar* FScrollBarHor() const { return barreHor_; }
    int HauteurDocumentVue() const { return hauteurDocument_; }

    bool NePasEcrireEtat = false;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Initialiser();
    void AjusterEditeur();
    void AjusterCadreAuTexte();
    void MettreAJourBarres();
    void SynchroniserBarres();
    void EditeurChangeCursorPos();
    int HauteurDocument() const;
    int Ppp() const;

    QTextBrowser* editeur_;
    TEditionImagesTexte* images_;
    QScrollBar* barreVert_;
    QScrollBar* barreHor_;
    TOLModeEditeur mode_ = OLMVisualisation;
    TTextHeader header_;
    int hauteurDocument_ = 1;
    bool deplacementVert_ = false;
    bool deplacementHor_ = false;
    std::string fichierRTF_;
};
