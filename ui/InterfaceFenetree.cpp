#include "ui/InterfaceFenetree.h"

#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "ui/Dialogue.h"

#include <QApplication>
#include <QWidget>

namespace {

bool fenetree() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

int TInterfaceFenetree::AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre,
                                        TypeGenreMessage Genre, TypeBoutonsMessage Boutons, TFenetre Controle,
                                        bool Immediat)
{
    if (!Interactif || Boutons != MDBOk || Controle || !fenetree())
        return TInterfaceSansFenetre::AfficherMessage(Interactif, Texte, Titre, Genre, Boutons, Controle, Immediat);
    std::string texte = Titre.empty() ? Texte : Titre + "\r\n\r\n" + Texte;
    const std::string marque = "\\crlf\\";
    for (std::size_t p = texte.find(marque); p != std::string::npos; p = texte.find(marque, p + 2))
        texte.replace(p, marque.size(), "\r\n");
    TOLCustomMessage::Ouvert ouvert;
    platform::MessageLoop::showMessage(platform::windows1252ToUtf8(texte));
    return mrOk;
}

bool TInterfaceFenetree::FermerAutresFenetres(TFenetre aGarder)
{
    if (!fenetree())
        return false;
    bool fermee = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != static_cast<QWidget*>(aGarder) && w->isVisible()) {
            w->close();
            fermee = true;
        }
    return fermee;
}

void InstallerInterfaceFenetree()
{
    static TInterfaceFenetree service;
    if (fenetree())
        InstallerInterfaceUtilisateur(&service);
}
