/*
 * Plays the drivers described in fakeWorld to code that expects DirectDraw.
 * FakeDirectDrawEnumerate reports them, FakeDirectDrawCreate finds one by GUID and wraps Wine's
 * own object in a FakeDirectDraw, and asking that for IDirect3D2 gives a FakeDirect3D2 that lists
 * the described devices. Calls without a special case go on to Wine. The drivers have to be set
 * before the first call; the functions in turn record in fakeWorld the GUIDs and windows they were
 * given and the number of fake objects still alive.
 */
#include "tests/win/graphics/fake_directdraw.h"

// Tests replace this by assignment. Fake objects have to be released before that, because their
// last Release lowers the count in whatever world is current.
FakeDirectDrawWorld fakeWorld;

namespace {

// D3DDEVICEDESC of a device, as a driver would hand it over.
D3DDEVICEDESC Describe(const FakeDevice& device, bool hardware) {
    D3DDEVICEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    // A stated size shorter than the structure imitates an older runtime; the fields behind it are
    // still filled in below.
    desc.dwSize = device.descriptionSize ? device.descriptionSize : sizeof desc;
    // The emulation side never gets any flags or capabilities, only its size.
    if (!hardware) return desc;
    desc.dwFlags = device.hardwareFlags;
    // Without flags the hardware description stays empty as well, which is how an emulation device
    // looks to the code under test.
    if (device.hardwareFlags) {
        desc.dpcTriCaps.dwSize = sizeof desc.dpcTriCaps;
        desc.dpcTriCaps.dwShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB;
        desc.dpcTriCaps.dwSrcBlendCaps = D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA;
        desc.dpcTriCaps.dwDestBlendCaps = D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_INVSRCALPHA;
        // This bit is a restriction, not an ability: adding it makes a device fail the rules that
        // it otherwise meets.
        if (!device.allRequiredCaps) desc.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_SQUAREONLY;
        // Past the 204 bytes of older runtimes: must not be copied when the
        // size says the structure ends earlier.
        desc.dwMaxTextureAspectRatio = 0xA5A5;
    }
    return desc;
}

class FakeDirect3D2 final : public IDirect3D2 {
public:
    // The driver is copied, so the object does not depend on fakeWorld.drivers staying as it is.
    // The reference count starts at 1, and that reference belongs to whoever asked for the
    // interface.
    explicit FakeDirect3D2(const FakeDriver& driver) : driver_(driver) { fakeWorld.liveObjects++; }

    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        // The count is kept in a local variable because the member is gone once the object has
        // deleted itself.
        ULONG left = --refs_;
        if (left == 0) {
            fakeWorld.liveObjects--;
            delete this;
        }
        return left;
    }
    STDMETHOD(EnumDevices)(LPD3DENUMDEVICESCALLBACK callback, void* context) override {
        for (const FakeDevice& device : driver_.devices) {
            // The callback gets buffers that die with the call.
            GUID guid = device.guid;
            // Copies are made because the callback takes writable text, and the description of the
            // test must stay intact.
            std::string description = device.description, name = device.name;
            D3DDEVICEDESC hardware = Describe(device, true), emulation = Describe(device, false);
            HRESULT result = callback(&guid, &description[0], &name[0], &hardware, &emulation, context);
            // Overwrites the text right after the call, so a callback that kept the pointer
            // instead of copying shows up as a row of X rather than passing by luck.
            std::memset(&description[0], 'X', description.size());
            // The callback can end the list early, and that still counts as success.
            if (result != D3DENUMRET_OK) break;
        }
        return D3D_OK;
    }
    // The remaining methods exist because the interface is abstract. Listing devices needs none of
    // them, and each reports that it is not implemented.
    STDMETHOD(CreateLight)(IDirect3DLight**, IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(CreateMaterial)(IDirect3DMaterial2**, IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(CreateViewport)(IDirect3DViewport2**, IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(FindDevice)(D3DFINDDEVICESEARCH*, D3DFINDDEVICERESULT*) override { return E_NOTIMPL; }
    STDMETHOD(CreateDevice)(REFCLSID, IDirectDrawSurface*, IDirect3DDevice2**) override { return E_NOTIMPL; }

private:
    FakeDriver driver_;
    ULONG refs_ = 1;
};

// A DirectDraw object that passes on to Wine's except where the driver
// description says otherwise.
class FakeDirectDraw final : public IDirectDraw {
public:
    // Takes over the caller's reference to Wine's object without adding one; the last Release
    // gives it back. The pointer is null for a driver without Wine.
    FakeDirectDraw(const FakeDriver& driver, IDirectDraw* real) : driver_(driver), real_(real) {
        fakeWorld.liveObjects++;
    }

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IDirect3D2)) {
            // Refusing the interface here is what leaves a driver without devices while its
            // display modes still work.
            if (driver_.noDirect3D2) return E_NOINTERFACE;
            *out = static_cast<IDirect3D2*>(new FakeDirect3D2(driver_));
            return S_OK;
        }
        if (IsEqualIID(iid, IID_IDirectDraw4) && driver_.noDirectDraw4) return E_NOINTERFACE;
        // These two must answer with the wrapper itself. Passing them on would hand out Wine's
        // object and bypass the fake.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDirectDraw)) {
            AddRef();
            *out = static_cast<IDirectDraw*>(this);
            return S_OK;
        }
        // Anything else, including IDirectDraw4 where it is allowed, comes straight from Wine.
        // Calls made on such an interface are not seen by this class, so they are neither filtered
        // nor recorded, and the object is not in liveObjects.
        return real_ ? real_->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = --refs_;
        if (left == 0) {
            if (real_) real_->Release();
            fakeWorld.liveObjects--;
            delete this;
        }
        return left;
    }
    // From here on the methods pass on to Wine, and for a driver without Wine most of them report
    // that they are not implemented.
    STDMETHOD(Compact)() override { return real_ ? real_->Compact() : E_NOTIMPL; }
    STDMETHOD(CreateClipper)(DWORD f, LPDIRECTDRAWCLIPPER* c, IUnknown* o) override {
        return real_ ? real_->CreateClipper(f, c, o) : E_NOTIMPL;
    }
    STDMETHOD(CreatePalette)(DWORD f, LPPALETTEENTRY t, LPDIRECTDRAWPALETTE* p, IUnknown* o) override {
        return real_ ? real_->CreatePalette(f, t, p, o) : E_NOTIMPL;
    }
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC d, LPDIRECTDRAWSURFACE* s, IUnknown* o) override {
        return real_ ? real_->CreateSurface(d, s, o) : E_NOTIMPL;
    }
    STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE s, LPDIRECTDRAWSURFACE* d) override {
        return real_ ? real_->DuplicateSurface(s, d) : E_NOTIMPL;
    }
    STDMETHOD(EnumDisplayModes)(DWORD flags, LPDDSURFACEDESC desc, LPVOID context,
                                LPDDENUMMODESCALLBACK callback) override {
        // A driver without Wine has an empty list of modes, which is not an error.
        if (!real_) return DD_OK;
        // The filter can live on the stack because the modes are reported before EnumDisplayModes
        // returns. It carries the caller's own callback and context through Wine.
        Filter filter = {driver_.hide640x480x16, context, callback};
        return real_->EnumDisplayModes(flags, desc, &filter, FilterMode);
    }
    STDMETHOD(EnumSurfaces)(DWORD f, LPDDSURFACEDESC d, LPVOID c, LPDDENUMSURFACESCALLBACK cb) override {
        return real_ ? real_->EnumSurfaces(f, d, c, cb) : E_NOTIMPL;
    }
    STDMETHOD(FlipToGDISurface)() override { return real_ ? real_->FlipToGDISurface() : E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDDCAPS a, LPDDCAPS b) override { return real_ ? real_->GetCaps(a, b) : E_NOTIMPL; }
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC d) override { return real_ ? real_->GetDisplayMode(d) : E_NOTIMPL; }
    STDMETHOD(GetFourCCCodes)(LPDWORD n, LPDWORD c) override {
        return real_ ? real_->GetFourCCCodes(n, c) : E_NOTIMPL;
    }
    STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE* s) override { return real_ ? real_->GetGDISurface(s) : E_NOTIMPL; }
    STDMETHOD(GetMonitorFrequency)(LPDWORD f) override { return real_ ? real_->GetMonitorFrequency(f) : E_NOTIMPL; }
    STDMETHOD(GetScanLine)(LPDWORD l) override { return real_ ? real_->GetScanLine(l) : E_NOTIMPL; }
    STDMETHOD(GetVerticalBlankStatus)(WINBOOL* b) override {
        return real_ ? real_->GetVerticalBlankStatus(b) : E_NOTIMPL;
    }
    STDMETHOD(Initialize)(GUID* g) override { return real_ ? real_->Initialize(g) : E_NOTIMPL; }
    STDMETHOD(RestoreDisplayMode)() override { return real_ ? real_->RestoreDisplayMode() : E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND w, DWORD f) override {
        // Recorded before the call, so the window is known even if Wine refuses it.
        fakeWorld.cooperativeWindows.push_back(w);
        return real_ ? real_->SetCooperativeLevel(w, f) : DD_OK;
    }
    STDMETHOD(SetDisplayMode)(DWORD w, DWORD h, DWORD b) override {
        return real_ ? real_->SetDisplayMode(w, h, b) : E_NOTIMPL;
    }
    STDMETHOD(WaitForVerticalBlank)(DWORD f, HANDLE e) override {
        return real_ ? real_->WaitForVerticalBlank(f, e) : E_NOTIMPL;
    }

private:
    struct Filter {
        bool hide640x480x16;
        void* context;
        LPDDENUMMODESCALLBACK callback;
    };
    // Static because DirectDraw takes a plain function; the filter arrives as the context.
    static HRESULT CALLBACK FilterMode(LPDDSURFACEDESC desc, void* context) {
        Filter* filter = static_cast<Filter*>(context);
        // All three values have to match: 640x480x16 is skipped, while 640x480 in another depth
        // goes through. The result for a skipped mode keeps the enumeration running.
        if (filter->hide640x480x16 && desc->dwWidth == 640 && desc->dwHeight == 480 &&
            desc->ddpfPixelFormat.dwRGBBitCount == 16)
            return DDENUMRET_OK;
        return filter->callback(desc, filter->context);
    }

    FakeDriver driver_;
    IDirectDraw* real_;
    ULONG refs_ = 1;
};

// Lets a null pointer be compared and recorded like any other GUID.
GUID GuidOrZero(const GUID* guid) {
    GUID zero;
    std::memset(&zero, 0, sizeof zero);
    return guid ? *guid : zero;
}

}  // namespace

HRESULT WINAPI FakeDirectDrawCreate(GUID* guid, IDirectDraw** directDraw, IUnknown* outer) {
    *directDraw = nullptr;
    GUID wanted = GuidOrZero(guid);
    // Both notes are made before any check, so refused and failed calls are counted too. The
    // second list is needed because null and a zero GUID look the same in the first.
    fakeWorld.createdWith.push_back(wanted);
    fakeWorld.createdWithNull.push_back(guid == nullptr);
    // The primary driver is NULL; a GUID of no driver, the zero GUID
    // included, is refused as Windows documents it.
    GUID zero = GuidOrZero(nullptr);
    if (guid && std::memcmp(guid, &zero, sizeof zero) == 0) return DDERR_INVALIDDIRECTDRAWGUID;
    for (const FakeDriver& driver : fakeWorld.drivers) {
        // A driver without a GUID is matched as zero. Only a null request gets here with that
        // value, since an explicit zero GUID was refused above.
        GUID own = driver.hasGuid ? driver.guid : GuidOrZero(nullptr);
        if (std::memcmp(&own, &wanted, sizeof own) != 0) continue;
        if (driver.createFails) return DDERR_GENERIC;
        // Every fake driver is Wine's one display underneath.
        IDirectDraw* real = nullptr;
        // Every wrapper gets a Wine object of its own, so several can exist at once and be
        // released separately.
        if (!driver.withoutWine && FAILED(DirectDrawCreate(nullptr, &real, outer))) return DDERR_GENERIC;
        *directDraw = new FakeDirectDraw(driver, real);
        return DD_OK;
    }
    return DDERR_INVALIDDIRECTDRAWGUID;
}

HRESULT WINAPI FakeDirectDrawEnumerate(LPDDENUMCALLBACKA callback, void* context) {
    for (const FakeDriver& driver : fakeWorld.drivers) {
        // The callback gets pointers to copies, so nothing it writes can change the driver that
        // FakeDirectDrawCreate looks up later.
        GUID guid = driver.guid;
        std::string description = driver.description, name = driver.name;
        // The primary driver is announced with a null GUID pointer, as DirectDraw does it.
        BOOL more = callback(driver.hasGuid ? &guid : nullptr, &description[0], &name[0], context);
        std::memset(&description[0], 'X', description.size());
        if (!more) break;
    }
    return DD_OK;
}
