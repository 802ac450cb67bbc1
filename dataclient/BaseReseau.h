// Network versions of the object database's tables and bases
// (datastore/Table.h, datastore/Base.h): known on both sides of a connection
// by a 16-byte identifier, declared to the other side and taking back the
// identifiers the other side declared; a base also keeps the interlocutor
// types through which its changes travel and forwards its transactions to
// them in list order. TArticleReseau numbers its articles by an identifier
// column (column 0, "Ident", TypeIdent) with a unique index on it.
//
// Declaring a base into a list gives the base's declaration first, then one
// declaration per table (in referentiel order). The receiving base takes the
// first entry for itself, then each of its tables takes the first table
// declaration of its own article class (a table finding none keeps its
// identifier).
//
// The object-database network table is named TTableReseauBD (the timetable
// model's own table class already holds the plain name).
#pragma once

#include "dataclient/Ident.h"
#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/Table.h"
#include "messaging/Interlocuteur.h"
#include "messaging/ObjetReseau.h"

#include <string>
#include <vector>

class TTableReseauBD : public TTable, public IObjetReseau, public IIdentifiable, public IDeclarable {
    QZ_CLASSE(TTableReseauBD)
    // Registered in the identification map under a new identifier.
    TTableReseauBD(const TClasse* classeArticle, TBase* base);
    ~TTableReseauBD() override;

    // The last identifier given to an article of the table (0 at creation).
    uint32_t DernierIdentifiant() const { return dernier_; }
    void DefinirDernierIdentifiant(uint32_t v) { dernier_ = v; }

    void SetIdent(const TGUID& ident) override { ident_ = ident; }
    TGUID GetIdent() override { return ident_; }
    void DeclarerObjet(TDeclarationObjetsReseau& declarations) override;
    // Takes the first table declaration of its article class; the entries
    // before it must be table declarations (EInvalidCast otherwise).
    void AppliquerDeclaration(TDeclarationObjetsReseau& declarations) override;
    void EcrireIdent(IFormatter& f) override { EcrireIdentifiant(ident_, f); }
    void LireIdent(IFormatter& f) override { LireIdentifiant(ident_, f); }
    // The identifier, then the article class's name.
    void EcrireDeclaration(IFormatter& f) override;
    void LireDeclaration(IFormatter& f) override;

private:
    TGUID ident_{};
    uint32_t dernier_ = 0;
};

class TTablePersistante : public TTableReseauBD {
    QZ_CLASSE(TTablePersistante)
    using TTableReseauBD::TTableReseauBD;
};

class TInfoDeclarationTableReseau : public TInfoDeclarationObjetReseau {
    QZ_CLASSE(TInfoDeclarationTableReseau)
    explicit TInfoDeclarationTableReseau(TTableReseauBD* table);
    explicit TInfoDeclarationTableReseau(TVierge v) : TInfoDeclarationObjetReseau(v) {}
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    std::string NomClasseArticle;
};

class TBaseReseau : public TBase, public IObjetReseau, public IIdentifiable, public IDeclarable, public ITransaction {
    QZ_CLASSE(TBaseReseau)
    // Registered in the identification map under a new identifier.
    explicit TBaseReseau(const std::string& nom);
    explicit TBaseReseau(TVierge v) : TBase(v) {}
    ~TBaseReseau() override;

    // A TTableReseauBD of that class (the base owns it).
    TTable* CreerTable(const TClasse* classeArticle) override;

    // The class name joins the list (once); the registered type of that class.
    TTypeInterlocuteur* AjouterTypeInterlocuteur(const TClasse* classe);
    // The registered type when its class name is in the list, else nullptr.
    TTypeInterlocuteur* TypeInterlocuteur(const TClasse* classe);
    const std::vector<std::string>& TypesInterlocuteur() const { return types_; }

    void SetIdent(const TGUID& ident) override { ident_ = ident; }
    TGUID GetIdent() override { return ident_; }
    void DeclarerObjet(TDeclarationObjetsReseau& declarations) override;
    void AppliquerDeclaration(TDeclarationObjetsReseau& declarations) override;
    void EcrireIdent(IFormatter& f) override { EcrireIdentifiant(ident_, f); }
    void LireIdent(IFormatter& f) override { LireIdentifiant(ident_, f); }
    void EcrireDeclaration(IFormatter& f) override { EcrireIdentifiant(ident_, f); }
    void LireDeclaration(IFormatter& f) override { LireIdentifiant(ident_, f); }

    // ITransaction: forwarded to the listed interlocutor types in list order.
    void DebuterTransaction() override;
    void TerminerTransaction() override;
    TErreurPossedee SerialiserTransaction(IFormatter&) override { return {}; }
    // Errors of the types gathered under "<class> : ValiderTransaction".
    TErreurPossedee ValiderTransaction() override;
    bool EnTransaction() override { return enTransaction_ != 0; }

private:
    TGUID ident_{};
    std::vector<std::string> types_;
    uint8_t enTransaction_ = 0;
};

class TBasePersistante : public TBaseReseau {
    QZ_CLASSE(TBasePersistante)
    using TBaseReseau::TBaseReseau;
    TTable* CreerTable(const TClasse* classeArticle) override;
};

// The declaration of a base: class name and identifier, the name twice, the
// number of tables (u32).
class TInfoDeclarationBaseReseau : public TInfoDeclarationObjetReseau {
    QZ_CLASSE(TInfoDeclarationBaseReseau)
    explicit TInfoDeclarationBaseReseau(TBaseReseau* base);
    explicit TInfoDeclarationBaseReseau(TVierge v) : TInfoDeclarationObjetReseau(v) {}

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    std::string Nom;
    uint32_t NombreTables = 0;
};

// An article numbered by its identifier column (column 0, "Ident").
class TArticleReseau : public TArticle {
    QZ_CLASSE(TArticleReseau)
    explicit TArticleReseau(TVierge v) : TArticle(v) {}

    TypeIdent Ident() const;
    void SetIdent(TypeIdent v);
    // Ident := the table's last identifier + 1, then the creation; on success
    // the table's last identifier grows by 1 (a failure leaves it).
    [[nodiscard]] TErreurPossedee Creer(TTable& table);
    [[nodiscard]] TErreurPossedee Modifier(TArticle* source = nullptr) { return ModifierArticleReseau(true, source); }
    [[nodiscard]] TErreurPossedee Supprimer() { return SupprimerArticleReseau(true); }
    [[nodiscard]] virtual TErreurPossedee ModifierArticleReseau(bool, TArticle* source) { return TArticle::Modifier(source); }
    [[nodiscard]] virtual TErreurPossedee SupprimerArticleReseau(bool) { return TArticle::Supprimer(); }

    // Number of the "ArticleParIdent" index in the tables of the class.
    static uint32_t IndexParIdent();
};

// Hooks of TArticleReseau (its "ArticleParIdent" index); a derived article
// class with hooks of its own derives them from this class and calls its
// DefinirIndex first.
class TCrochetsArticleReseau : public TCrochetsArticle {
public:
    void DefinirIndex(TTable& table) const override;
};

// Module initialisation: the Ident property, the hooks and the classes by
// name (after the object database's and the Ident module's).
void InitialiserBaseReseau();
