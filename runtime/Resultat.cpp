/*
 * Builds trees of results in which the parent link also decides who frees a result, and an
 * exception that carries one. SetPere moves the object between its parent and the collector, and
 * the destructor undoes the links from the children upwards. Streaming writes a node's own part,
 * its child count and then each child, so reading rebuilds the tree recursively.
 */
#include "runtime/Resultat.h"

#include "runtime/GestionnaireNomsDeClasse.h"

QZ_DEFINIR_CLASSE(TResultat, TSerializable)
QZ_DEFINIR_CLASSE(EResultat, TObject)

TResultat::TResultat() : TSerializable(true) {}

TResultat::TResultat(const TClasse* classe) : TSerializable(true, nullptr, classe) {}

TResultat::TResultat(TVierge v) : TSerializable(v) {}

TResultat::~TResultat()
{
    // Set before any link changes, so that a SetPere call reaching this object while it is being
    // destroyed does not hand it back to the collector.
    enDestruction_ = true;
    for (INoeud* fils : noeud_.Fils())
        delete dynamic_cast<TObject*>(fils); // each child leaves this node as it goes
    noeud_.SetPere(nullptr);
}

void TResultat::SetPere(INoeud* pere)
{
    // Read before the link changes, since the test below needs both the old and the new parent.
    INoeud* ancien = noeud_.GetPere();
    noeud_.SetPere(pere);
    if (enDestruction_ || ancien == pere)
        return;
    // Only a TResultat parent counts as an owner; linking to another kind of node leaves the
    // temporary state as it was.
    if (dynamic_cast<TResultat*>(pere))
        RendrePermanent(); // the parent owns it now
    else if (!pere && dynamic_cast<TResultat*>(ancien))
        RendreTemporaire(); // detached: back to the collector
}

void TResultat::AjouterResultat(TResultat* autre)
{
    if (autre && autre != this)
        autre->SetPere(this);
}

void TResultat::Declencher()
{
    throw EResultat(this);
}

void TResultat::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TSerializable::Serialiser(f, fmt);
    const std::vector<INoeud*> fils = noeud_.Fils();
    f.EcrireInteger(static_cast<int32_t>(fils.size()));
    for (INoeud* n : fils)
        f.EcrireObjet(dynamic_cast<TObject*>(n), fmt);
}

void TResultat::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TSerializable::Deserialiser(f, fmt);
    int32_t nombre = 0;
    f.LireInteger(nombre);
    if (nombre <= 0)
        return;
    VerifierNombreLu(f, nombre, 7); // a child takes at least "NIL"
    for (int32_t i = 0; i < nombre; ++i) {
        // The pointer keeps ownership until AjouterFils has returned, so an exception there, or an
        // object that is no node, does not leak.
        std::unique_ptr<TObject> objet(f.LireObjet(fmt));
        if (INoeud* noeud = Supports<INoeud>(objet.get())) {
            AjouterFils(noeud);
            objet.release(); // owned by this node
        }
    }
}

std::string TResultat::TracerContenu(bool option, TCustomTraceur& traceur)
{
    std::string texte = TSerializable::TracerContenu(option, traceur);
    if (!GetTraceActive())
        return texte;
    for (INoeud* n : noeud_.Fils())
        texte += TCustomTracable::TracerObjet(dynamic_cast<TObject*>(n), option, &traceur);
    return texte;
}

// ---------------------------------------------------------------------------

EResultat::EResultat(TResultat* resultat)
    : Exception(resultat ? resultat->GetTexte() : std::string()), resultat_(resultat)
{
}

EResultat::EResultat(TVierge v) : Exception(std::string()), TObject(v) {}

// Copies share possede_, so a result owned by the exception lives until the last copy goes.
EResultat::EResultat(const EResultat& autre)
    : Exception(autre), TObject(), ISerializable(autre), resultat_(autre.resultat_), possede_(autre.possede_)
{
}

EResultat::~EResultat() = default;

void EResultat::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    f.EcrireObjet(resultat_, fmt);
}

void EResultat::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    std::unique_ptr<TObject> objet(f.LireObjet(fmt));
    resultat_ = dynamic_cast<TResultat*>(objet.get());
    possede_.reset();
    if (!resultat_) {
        setMessage({});
        return; // anything else read is freed
    }
    objet.release();
    // The collector frees a temporary result; holding it in possede_ too would free it twice.
    if (!resultat_->EstTemporaire())
        possede_.reset(resultat_);
    setMessage(resultat_->GetTexte());
}

void InitialiserResultat()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TResultat::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(EResultat::Classe());
}
