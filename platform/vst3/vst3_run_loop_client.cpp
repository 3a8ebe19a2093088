/*
 * Ties one owner callback to a host run loop through a timer, a descriptor watch or both. Both
 * events end in call, which runs tick(owner). detach undoes the registrations and clears tick, so
 * an event that still arrives afterwards does nothing.
 */
#include "vst3_run_loop_client.h"

namespace vst3 {

RunLoopClient::RunLoopClient(Linux::IRunLoop* loop, Callback tick, void* owner) : loop(loop), tick(tick), owner(owner)
{
    loop->addRef();
}

RunLoopClient::~RunLoopClient()
{
    if (loop != nullptr)
        loop->release();
}

RunLoopClient* RunLoopClient::attach(Linux::IRunLoop* loop, uint64 milliseconds, int fd, Callback tick, void* owner)
{
    if (loop == nullptr || tick == nullptr)
        return nullptr;
    auto* client = new RunLoopClient(loop, tick, owner);
    // One registration may fail while the other holds; the two flags record which of them detach
    // has to undo.
    client->timer = loop->registerTimer(client, milliseconds) == kResultOk;
    client->watch = fd >= 0 && loop->registerEventHandler(client, fd) == kResultOk;
    if (!client->timer && !client->watch) {
        client->release();
        return nullptr;
    }
    return client;
}

void RunLoopClient::detach()
{
    if (timer)
        loop->unregisterTimer(this);
    if (watch)
        loop->unregisterEventHandler(this);
    timer = watch = false;
    owner = nullptr;
    tick = nullptr;
    // Comes last because it may delete this object.
    release();
}

tresult RunLoopClient::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    // Both bases derive from FUnknown, so one fixed branch answers for it and a host comparing
    // FUnknown pointers sees a single identity.
    if (FUnknown::iid.matches(iid) || Linux::ITimerHandler::iid.matches(iid))
        *object = static_cast<Linux::ITimerHandler*>(this);
    else if (Linux::IEventHandler::iid.matches(iid))
        *object = static_cast<Linux::IEventHandler*>(this);
    else
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 RunLoopClient::addRef()
{
    return references.fetch_add(1) + 1;
}

uint32 RunLoopClient::release()
{
    const uint32 left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

void RunLoopClient::call()
{
    // The calling flag drops events that arrive while a tick is still running, for example from a
    // nested run loop.
    if (tick == nullptr || calling)
        return;
    calling = true;
    // The owner may detach inside the call; this object lives on meanwhile.
    addRef();
    tick(owner);
    calling = false;
    release();
}

void RunLoopClient::onTimer()
{
    call();
}

void RunLoopClient::onFDIsSet(Linux::FileDescriptor)
{
    call();
}

}  // namespace vst3
