/*
 * Turns the host calls into a quit mark, move totals and pilot moves, through a hook that captures
 * this object and is cleared in the destructor.
 */
#include "hostkit/host_calls.h"

namespace hostkit {

HostCalls::HostCalls(jnihost::JavaHost& java) : java_(java)
{
    java_.setHostCallHook([this](const jnihost::HostCall& call) {
        if (call.method == "quitVR") {
            // Later quitVR calls leave the first one's frame number alone.
            if (quitFrame_ < 0)
                quitFrame_ = frames_;
        } else if (call.method == "movePilotBy" && call.args.size() == 4) {
            moves_.calls += 1;
            for (int i = 0; i < 4; ++i)
                moves_.total[i] += call.args[i];
            pilot_.moveBy(call.args[0], call.args[1], call.args[2], call.args[3]);
        }
    });
}

HostCalls::~HostCalls() { java_.setHostCallHook(nullptr); }

} // namespace hostkit
