/*
 * Builds one message from a result and its descendants and shows it with an OK button. The
 * functions chain: the object form casts, the display form filters out what needs no message, and
 * the text form gathers the lines.
 */
#include "ui/dialogues/AffichageResultat.h"

#include "runtime/ChainesRessources.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Resultat.h"

namespace {
const TChaineRessource RS_Detail{"AffichageResultat_RS_Detail", 64900, "D\xE9tail :"};
}

std::string TexteResultat(TResultat* resultat)
{
    if (!resultat)
        return {};
    std::string texte = resultat->GetTexte();
    const std::vector<INoeud*> descendants = resultat->Descendants();
    if (!descendants.empty()) {
        texte += "\r\n\r\n" + LoadResString(RS_Detail) + "\r\n";
        for (INoeud* noeud : descendants) {
            texte += "\r\n";
            // A node that is not an IResultat adds no text but keeps its CR LF, so it leaves an
            // empty line.
            if (auto* r = dynamic_cast<IResultat*>(noeud))
                texte += r->GetTexte();
        }
    }
    return texte;
}

int AfficherResultat(TResultat* resultat, const std::string& Titre, bool IgnorerAnnulation)
{
    if (!resultat)
        return mrOk;
    if (IgnorerAnnulation && resultat->EstAnnulation())
        return mrOk;
    return AfficherMessage(true, TexteResultat(resultat), Titre, resultat->EstErreur() ? GMStandard : GMInformation,
                           MDBOk, nullptr, 0, 0, 0, true);
}

int AfficherObjetResultat(TObject* objet, const std::string& Titre, bool IgnorerAnnulation)
{
    // A failed cast gives null, which AfficherResultat answers with mrOk.
    return AfficherResultat(dynamic_cast<TResultat*>(objet), Titre, IgnorerAnnulation);
}
