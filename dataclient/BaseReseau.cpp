#include "dataclient/BaseReseau.h"

#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"

#include <algorithm>

QZ_DEFINIR_CLASSE(TBaseReseau, TCustomSerializable)
QZ_DEFINIR_CLASSE(TInfoDeclarationBaseReseau, TInfoDeclarationObjetReseau)

TBaseReseau::TBaseReseau(std::string nom) : nom_(std::move(nom))
{
    TGestionnaireIdentificationReseau::Enregistrer(this);
}

TBaseReseau::~TBaseReseau()
{
    TGestionnaireIdentificationReseau::Retirer(this);
}

TTypeInterlocuteur* TBaseReseau::AjouterTypeInterlocuteur(const TClasse* classe)
{
    if (!classe)
        return nullptr;
    if (std::find(types_.begin(), types_.end(), classe->ClassName()) == types_.end())
        types_.push_back(classe->ClassName());
    return TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur(classe);
}

TTypeInterlocuteur* TBaseReseau::TypeInterlocuteur(const TClasse* classe)
{
    if (!classe || std::find(types_.begin(), types_.end(), classe->ClassName()) == types_.end())
        return nullptr;
    return TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteur(classe);
}

void TBaseReseau::DeclarerObjet(TDeclarationObjetsReseau& declarations)
{
    declarations.AjouterDeclaration(new TInfoDeclarationBaseReseau(this));
}

void TBaseReseau::AppliquerDeclaration(TDeclarationObjetsReseau& declarations)
{
    std::unique_ptr<TCustomInfoDeclaration> d(declarations.ExtraireDeclaration(0));
    if (d)
        d->Appliquer(this);
}

void TBaseReseau::DebuterTransaction()
{
    enTransaction_ = 1;
    for (const auto& nom : types_)
        if (TTypeInterlocuteur* t = TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(nom))
            t->DebuterTransaction();
}

void TBaseReseau::TerminerTransaction()
{
    enTransaction_ = 0;
    for (const auto& nom : types_)
        if (TTypeInterlocuteur* t = TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(nom))
            t->TerminerTransaction();
}

TErreur* TBaseReseau::ValiderTransaction()
{
    TErreur* res = nullptr;
    for (const auto& nom : types_)
        if (TTypeInterlocuteur* t = TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(nom))
            TErreur::Rattacher(t->ValiderTransaction(), res, ClassName() + " : ValiderTransaction");
    return res;
}

TInfoDeclarationBaseReseau::TInfoDeclarationBaseReseau(TBaseReseau* base)
    : TInfoDeclarationObjetReseau(base), Nom(base ? base->Nom() : std::string())
{
}

void TInfoDeclarationBaseReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TInfoDeclarationObjetReseau::Serialiser(f, fmt);
    f.EcrireChaine(Nom);
    f.EcrireChaine(Nom);
    f.EcrireCardinal(NombreTables);
}

void TInfoDeclarationBaseReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TInfoDeclarationObjetReseau::Deserialiser(f, fmt);
    std::string second;
    if (f.LireChaine(Nom) < 0 || f.LireChaine(second) < 0 || f.LireCardinal(NombreTables) != 4 ||
        f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
}

void InitialiserBaseReseau()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TBaseReseau::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TInfoDeclarationBaseReseau::Classe());
}
