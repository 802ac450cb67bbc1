/*
 * Implements a base as a thin front over the shared referentiel: table lookups, walks, structure
 * copies and the final removal go to static TReferentiel calls that receive the base, so no table
 * list is kept here. Single-table lookup and counting build on Tables, while the XML export and
 * the creation of default articles walk through ParcourirTables. The last function brings up the
 * database modules in a fixed order.
 */
#include "datastore/Base.h"

#include "datastore/Article.h"
#include "datastore/Collectables.h"
#include "datastore/Verification.h"
#include "datastore/Referentiel.h"
#include "datastore/Table.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"

#include <pugixml.hpp>

QZ_DEFINIR_CLASSE(TBase, TCustomSerializable)

TBase::TBase(const std::string& nom, bool option) : nom_(nom), option_(option) {}

TBase::~TBase()
{
    // The state changes before the referentiel is called, so code that reads Etat() during the
    // removal already sees a destroyed base.
    etat_ = EI_Detruite;
    TReferentiel::RetirerBase(this);
}

TTable* TBase::CreerTable(const TClasse* classeArticle)
{
    return new TTable(classeArticle, this, true);
}

std::vector<TCustomTable*> TBase::Tables(const TClasse* classeArticle)
{
    return TReferentiel::Tables(classeArticle, this);
}

TCustomTable* TBase::Table(const TClasse* classeArticle)
{
    auto l = Tables(classeArticle);
    // Tables includes subclasses, so a class with its own table plus one subclass table gives size
    // 2 and therefore nullptr.
    return l.size() == 1 ? l.front() : nullptr;
}

int32_t TBase::NombreTables()
{
    return static_cast<int32_t>(Tables(TArticle::Classe()).size());
}

bool TBase::ParcourirTables(const std::function<bool(TCustomTable*)>& visiteur)
{
    return TReferentiel::ParcourirTables(visiteur, this);
}

void TBase::CreerArticlesParDefaut()
{
    ParcourirTables([](TCustomTable* t) {
        if (auto* tt = dynamic_cast<TTable*>(t))
            tt->CreerArticlesParDefaut();
        return false;
    });
}

void TBase::Assigner(TBase& source, bool garderTables)
{
    nom_ = source.nom_;
    option_ = source.option_;
    if (!garderTables)
        TReferentiel::CopierTables(&source, this);
}

void TBase::Serialiser(IFormatter& f, const TCustomFormatSerialisation*)
{
    // Deserialiser reads in this same order, so a field added here needs the same place there.
    f.EcrireChaine(nom_);
    f.EcrireBooleen(option_);
}

void TBase::Deserialiser(IFormatter& f, const TCustomFormatSerialisation*)
{
    f.LireChaine(nom_);
    f.LireBooleen(option_);
}

std::string TBase::TexteTrace()
{
    if (!traceActive_)
        return {};
    return Format("%s contenant %d tables(s)", {ClassName(), NombreTables()});
}

pugi::xml_node TBase::EcrireXML(pugi::xml_node parent, uint8_t mode)
{
    if (mode == MX_Referentiel) {
        // The 1 is a section flag of ExporterXML, not a mode: mode 0 asks for section 1, while
        // mode 1 takes the branch below.
        TReferentiel::ExporterXML(parent, 1, this);
        return parent;
    }
    pugi::xml_node e = parent.append_child("base");
    e.append_attribute("classe").set_value(ClassName().c_str());
    ParcourirTables([&](TCustomTable* t) {
        t->EcrireXML(e, mode);
        return false;
    });
    return e;
}

void TBase::LibererTable(TCustomTable* table)
{
    delete table;
}

void InitialiserBases()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TBase::Classe());
}

// Runs again after the end-of-program pass (the class names are registered
// anew); what must happen once guards itself.
void InitialiserBaseDeDonnees()
{
    InitialiserArticles();
    InitialiserBases();
    TGestionnaireNomsDeClasse::EnregistrerClasse(TTableauIndices::Classe());
    TSingletonCollectables::Initialiser();
    TSingletonVerifiables::Initialiser();
}
