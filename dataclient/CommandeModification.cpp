/*
 * Carries a change for one data object of base 0 as an order that can be written to a stream, read
 * back and run. Only the object's name travels, since its address means nothing elsewhere; reading
 * looks the name up again in base 0, and running hands the command to the object found. The
 * article command appends its size and raw bytes, so its methods call the parent's first, in the
 * same order both ways.
 */
#include "dataclient/CommandeModification.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetBase.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"
#include "runtime/SysUtils.h"

QZ_DEFINIR_CLASSE(TCommandeModification, TNotificationReseau)
QZ_DEFINIR_CLASSE(TCommandeModificationArticle, TCommandeModification)

TCommandeModification::TCommandeModification(TCustomNetDonnee* donnee)
    : donnee_(donnee), nom_(donnee ? donnee->Nom() : std::string())
{
}

TResultat* TCommandeModification::Traiter()
{
    // The literal is cut after \xE9 because a hex escape swallows every hex digit that follows,
    // and the last letter, e, is one.
    if (!donnee_)
        return new TErreur(Format("%s.Traiter : FNetDonnee non trouv\xE9" "e", {ClassName()}));
    return donnee_->TraiterCommande(this);
}

void TCommandeModification::EcrireRequete(IFormatter& f)
{
    TNotificationReseau::EcrireRequete(f);
    // The stored name serves when reading found no object, so such a command can still be written
    // again with its name.
    f.EcrireChaine(donnee_ ? donnee_->Nom() : nom_);
}

void TCommandeModification::LireRequete(IFormatter& f)
{
    TNotificationReseau::LireRequete(f);
    if (f.LireChaine(nom_) < 0 || f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
    // Cleared first, so that a command read a second time cannot keep the object of the earlier
    // reading.
    donnee_ = nullptr;
    if (BaseExiste(0))
        if (TCustomNetDonnee* d = BaseReseauParIndex(0)->DonneeParNom(nom_); d && d->Nom() == nom_)
            donnee_ = d;
}

TCommandeModificationArticle::TCommandeModificationArticle(TCustomNetDonnee* donnee, std::vector<uint8_t> article)
    : TCommandeModification(donnee), article_(std::move(article))
{
}

void TCommandeModificationArticle::EcrireRequete(IFormatter& f)
{
    TCommandeModification::EcrireRequete(f);
    f.EcrireInteger(static_cast<int32_t>(article_.size()));
    if (!article_.empty())
        f.EcrireBrut(article_.data(), static_cast<int32_t>(article_.size()));
}

void TCommandeModificationArticle::LireRequete(IFormatter& f)
{
    TCommandeModification::LireRequete(f);
    int32_t taille = 0;
    if (f.LireInteger(taille) != 4 || taille < 0)
        throw EReadError("Erreur de lecture du flux");
    // Never more than the stream holds; a short article keeps what was read.
    const int64_t reste = f.GetTaille() - f.GetPosition();
    // A declared size of 100 with 40 bytes left gives a buffer of 40; a negative remainder counts
    // as 0.
    article_.assign(static_cast<size_t>(std::min<int64_t>(taille, std::max<int64_t>(reste, 0))), 0);
    if (!article_.empty())
        f.LireBrut(article_.data(), static_cast<int32_t>(article_.size()));
}

void InitialiserCommandeModification()
{
    TInfoTypes::DeclarerProprietes(TCommandeModificationArticle::Classe(),
                                   {{"Ident", "Integer", tkInteger}, {"_Commande", "Integer", tkInteger}});
    TGestionnaireNomsDeClasse::EnregistrerClasse(TCommandeModificationArticle::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TCommandeModification::Classe());
    TOrdresRecevables::Autoriser(TCommandeModificationArticle::Classe());
    TOrdresRecevables::Autoriser(TCommandeModification::Classe());
}
