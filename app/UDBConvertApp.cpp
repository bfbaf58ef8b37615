/*
 * Builds the database side of the application and hands it to the session objects. CreateObjects
 * settles the two database kinds, makes a factory for each kind in use, then stores plain pointers
 * to them in the session factory's context. The application keeps ownership, so FreeObjects clears
 * those pointers before it releases anything. The information calls and the command-line run work
 * on the same objects and accept a side that has no database.
 */
#include "app/UDBConvertApp.h"

#include "app/UCmdLineProcessor.h"
#include "base/UErrors.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDataReader.h"

namespace mt {

TDBConvertApp::~TDBConvertApp() = default;

TDBConvertApp& TDBConvertApp::DBInstance() {
    // The cast also gives null when the current application is of another class, so both cases
    // raise the same error.
    auto* app = dynamic_cast<TDBConvertApp*>(Current());
    if (!app) throw Exception("TDBConvertApp not create.");
    return *app;
}

std::string TDBConvertApp::NormalizeDBKind(const std::string& kind) {
    if (kind == "My") return "Mysql";
    if (kind == "Ora") return "Oracle";
    if (kind == "PG") return "Postgres";
    if (kind == "Sql") return "MsSql";
    if (kind == "Mdb") return "Access";
    // Other names, including full ones such as "Sqlite" and the empty string, pass through
    // unchanged.
    return kind;
}

void TDBConvertApp::CreateObjects() {
    // The kinds must be settled first: an empty kind means that side gets no database factory.
    // TQuorlane clears the destination kind, so there destDBFactory_ stays null and the
    // destination convert factory is built with a null connection.
    InitSourceDBType();
    InitDestDBType();
    if (!sourceDBKind_.empty()) sourceDBFactory_ = std::make_unique<TDBObjectFactory>(sourceDBKind_);
    // When both sides share one database no second factory is made; DestDBFactory() answers with
    // the source's instead.
    if (!IsSameDB() && !destDBKind_.empty()) destDBFactory_ = std::make_unique<TDBObjectFactory>(destDBKind_);
    sourceConvertFactory_ =
        std::make_unique<TDBConvertObjectFactory>(sourceDBFactory_ ? &sourceDBFactory_->GetConnection() : nullptr);
    destConvertFactory_ =
        std::make_unique<TDBConvertObjectFactory>(DestDBFactory() ? &DestDBFactory()->GetConnection() : nullptr);
    // The factory hands these to every object it makes.
    if (TConvertSessionObjectFactory* factory = SessionObjectFactory()) {
        TConvertContext& context = factory->Context();
        context.sourceDB = sourceDBFactory_.get();
        context.destDB = DestDBFactory();
        context.sourceConvert = sourceConvertFactory_.get();
        context.destConvert = destConvertFactory_.get();
    }
}

void TDBConvertApp::FreeObjects() {
    // During Shutdown the session factory is already gone and this block is skipped; it matters
    // when the services are freed while the factory still lives.
    if (TConvertSessionObjectFactory* factory = SessionObjectFactory()) {
        TConvertContext& context = factory->Context();
        context.sourceDB = context.destDB = nullptr;
        context.sourceConvert = context.destConvert = nullptr;
    }
    sourceDBFactory_.reset();
    destDBFactory_.reset();
    sourceConvertFactory_.reset();
    destConvertFactory_.reset();
}

TDBObjectFactory* TDBConvertApp::DestDBFactory() const {
    // Null when the side in question has no factory, so callers test the result before using it.
    return IsSameDB() ? sourceDBFactory_.get() : destDBFactory_.get();
}

TDBLogonOption* TDBConvertApp::GetSourceLogonOption() const {
    return sourceDBFactory_ ? &sourceDBFactory_->GetLogon().Option() : nullptr;
}

TDBLogonOption* TDBConvertApp::GetDestLogonOption() const {
    return DestDBFactory() ? &DestDBFactory()->GetLogon().Option() : nullptr;
}

std::string TDBConvertApp::GetSystemInfo() const {
    std::string info = TConvertApp::GetSystemInfo();
    // The version is asked only of an open connection; a side that is absent or closed adds no
    // line.
    if (sourceDBFactory_ && sourceDBFactory_->GetConnection().Connected())
        info += "\r\nSource DB Version: " + sourceDBFactory_->GetConnection().ServerVersion();
    if (DestDBFactory() && DestDBFactory()->GetConnection().Connected())
        info += "\r\nDest DB Version: " + DestDBFactory()->GetConnection().ServerVersion();
    return info;
}

std::string TDBConvertApp::GetDBInfoText(bool source) const {
    TDBObjectFactory* f = source ? sourceDBFactory_.get() : DestDBFactory();
    if (!f || !f->GetConnection().Connected()) return {};
    return "DB Type: " + f->GetDBType() + "\r\nVersion: " + f->GetConnection().ServerVersion();
}

}  // namespace mt

namespace mt {

bool TDBConvertApp::RunCommandLine() {
    TDBConvertCmdLineProcessor processor(ProcessArguments());
    processor.sourceDB = sourceDBFactory_.get();
    processor.targetDB = destDBFactory_.get();
    processor.sourceConvert = sourceConvertFactory_.get();
    processor.targetConvert = destConvertFactory_.get();
    processor.sessionObjectFactory = SessionObjectFactory();
    const bool ran = processor.Execute();
    // The processor is local to this call, so its results are copied into the application before
    // it goes.
    exitCode_ = processor.ExitCode();
    failureText_ = processor.FailureText();
    return ran;
}

}  // namespace mt
