#include "data/actor.h"

#include <QSysInfo>

namespace lurm {

namespace {
Actor& actorOfProcess() {
    static Actor actor{QString(), QSysInfo::machineHostName(), Role::Unrestricted, false};
    return actor;
}
} // namespace

const Actor& currentActor() {
    return actorOfProcess();
}

void setCurrentActor(Actor actor) {
    actorOfProcess() = std::move(actor);
}

} // namespace lurm
