// The Java code of the host classes: what NET.zarnik.scape.Transform and the two
// callbacks of NET.zarnik.console.VR do when a native calls them, with the
// records, the hook and the injected faults that tests use.
#include "jnihost/host_state.h"
#include "jnihost/transform_math.h"

namespace jnihost::detail {

namespace {

// The fault to apply to this call of the method, if any; counts the call.
const Fault* faultFor(JavaHost::State& host, const std::string& method)
{
    const Fault* fault = nullptr;
    for (JavaHost::State::FaultRule& rule : host.faults) {
        if (rule.method != method)
            continue;
        rule.calls++;
        if (rule.onCall == 0 || rule.onCall == rule.calls)
            fault = &rule.fault;
    }
    return fault;
}

} // namespace

Object* invokeJava(Call& call, const ClassModel& cls, const MemberModel& method, Object* receiver,
                   const std::vector<jvalue>& args)
{
    JavaHost::State& host = call.host;
    const std::string name = method.name;

    HostCall record{cls.name, name, {}, receiver ? receiver->id : 0, 0};
    const char* p = method.descriptor + 1;
    for (const jvalue& arg : args) {
        if (*p == 'F')
            record.args.push_back(arg.f);
        p++; // the host classes take only primitive arguments
    }
    host.hostCalls.push_back(record);
    size_t index = host.hostCalls.size() - 1;
    if (host.hook)
        host.hook(host.hostCalls[index]);

    if (const Fault* fault = faultFor(host, name)) {
        if (*fault == Fault::Throw)
            call.throwNew(findModelClass("java/lang/RuntimeException"), "injected fault in " + name);
        return nullptr;
    }

    Object* result = nullptr;
    if (&cls == &transformClassModel()) {
        TransformMatrix& t = receiver->matrix;
        if (name == "<init>" || name == "makeIdentity")
            makeIdentity(t);
        else if (name == "moveTo")
            moveTo(t, args[0].f, args[1].f, args[2].f);
        else if (name == "spin")
            spin(t, args[0].f, args[1].f, args[2].f, args[3].f);
        if (name != "<init>")
            result = receiver;
    }
    // VR.quitVR and VR.movePilotBy do nothing beyond being recorded: a real host
    // ends its loop or moves its pilot there; tests and the demo use the hook.
    host.hostCalls[index].result = result ? result->id : 0;
    return result;
}

} // namespace jnihost::detail
