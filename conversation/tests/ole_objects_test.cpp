// The OLE side of COleRichEditCtrl: the callback installed on creation, its
// storages and paste filter, and BMP files inserted as static pictures.
#include "conversation/tests/conversation_test_support.h"

#include <shlobj.h>
#include <utility>

#include "conversation/ole_callback.h"

namespace {

// Adds nothing to ConversationTest. It exists so these cases run with that fixture's setup.
class OleObjectsTest : public ConversationTest {};

// A data object that offers the given formats, first to last.
class OfferedFormats : public IDataObject {
public:
    // Only the format list works. Every other data method returns E_NOTIMPL, which is enough for a
    // paste filter that looks at formats alone.
    explicit OfferedFormats(std::vector<CLIPFORMAT> formats) : m_formats(std::move(formats)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *out = this;
            return S_OK;
        }
        *out = NULL;
        return E_NOINTERFACE;
    }
    // The counts are constants and nothing is ever deleted, so an instance can live on the stack
    // for the length of one call.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        std::vector<FORMATETC> list;
        for (CLIPFORMAT f : m_formats)
            list.push_back(FORMATETC{f, NULL, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        // Every format is offered as HGLOBAL content. An empty list passes a null array with a
        // count of zero.
        return SHCreateStdEnumFmtEtc((UINT)list.size(), list.empty() ? NULL : list.data(), out);
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<CLIPFORMAT> m_formats;
};

TEST_F(OleObjectsTest, CallbackIsInstalledWhenTheWindowIsCreated)
{
    RichEditFrame frame;
    EXPECT_TRUE(frame.edit.OleCallbackAccepted());
    // The control must report exactly these three notifications and no others.
    EXPECT_EQ(ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE, frame.edit.GetEventMask());
}

TEST_F(OleObjectsTest, StoragesAreNumberedFromOne)
{
    // The callback is created with new and given one reference. The final Release returning zero
    // shows that this was its only reference.
    COleRichEditCtrl::IExRichEditOleCallback* callback = new COleRichEditCtrl::IExRichEditOleCallback();
    callback->AddRef();
    ASSERT_NE(nullptr, callback->Root());
    // Each new storage is named REOLEStorage followed by a count that starts at one:
    // REOLEStorage1, then REOLEStorage2. Stat allocates the returned name, so it is freed with
    // CoTaskMemFree.
    for (int i = 1; i <= 2; i++) {
        IStorage* storage = NULL;
        ASSERT_EQ(S_OK, callback->GetNewStorage(&storage));
        STATSTG stat = {};
        ASSERT_EQ(S_OK, storage->Stat(&stat, STATFLAG_DEFAULT));
        EXPECT_EQ(L"REOLEStorage" + std::to_wstring(i), std::wstring(stat.pwcsName));
        CoTaskMemFree(stat.pwcsName);
        storage->Release();
    }
    IUnknown* unknown = NULL;
    EXPECT_EQ(S_OK, callback->QueryInterface(IID_IUnknown, (void**)&unknown));
    unknown->Release();
    EXPECT_EQ(E_NOINTERFACE, callback->QueryInterface(IID_IDataObject, (void**)&unknown));
    EXPECT_EQ(E_NOTIMPL, callback->GetClipboardData(NULL, 0, NULL));
    // The out values are preset to 1 so the test can see the callback overwrite them with NULL.
    HMENU menu = (HMENU)1;
    EXPECT_EQ(S_OK, callback->GetContextMenu(0, NULL, NULL, &menu));
    EXPECT_EQ(NULL, menu);
    LPOLEINPLACEFRAME inPlaceFrame = (LPOLEINPLACEFRAME)1;
    LPOLEINPLACEUIWINDOW doc = (LPOLEINPLACEUIWINDOW)1;
    EXPECT_EQ(S_OK, callback->GetInPlaceContext(&inPlaceFrame, &doc, NULL));
    EXPECT_EQ(NULL, inPlaceFrame);
    EXPECT_EQ(NULL, doc);
    EXPECT_EQ(0u, callback->Release());
}

TEST_F(OleObjectsTest, PasteFilterLooksAtTheFirstFormatOnly)
{
    COleRichEditCtrl::IExRichEditOleCallback* callback = new COleRichEditCtrl::IExRichEditOleCallback();
    callback->AddRef();
    struct {
        std::vector<CLIPFORMAT> formats;
        HRESULT answer;
    } cases[] = {
        {{0xC074}, S_FALSE},           {{0xC00A, CF_TEXT}, S_FALSE}, {{CF_TEXT, 0xC074}, S_OK},
        {{CF_UNICODETEXT}, S_OK},      {{CF_BITMAP}, S_OK},          {{}, S_OK},
    };
    for (auto& c : cases) {
        OfferedFormats data(c.formats);
        CLIPFORMAT format = 0;
        // The format count is streamed only to tell the failing case apart in the output.
        EXPECT_EQ(c.answer, callback->QueryAcceptData(&data, &format, 0, TRUE, NULL)) << c.formats.size();
    }
    callback->Release();
}

// Writes a 24-bit BMP of width x height in one colour; returns its path.
std::wstring WriteBmp(const wchar_t* name, int width, int height, COLORREF colour)
{
    std::wstring path = TestFolder() + name;
    // BMP rows are padded to a multiple of four bytes. A width of 40 gives 120 bytes and stays
    // 120, while a width of 5 gives 15 bytes, rounded up to 16.
    int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> pixels((size_t)stride * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            BYTE* p = &pixels[(size_t)y * stride + x * 3];
            // BMP pixels are stored in blue, green, red byte order.
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    // The initializer fills size, width, height, one plane, 24 bits, no compression and the image
    // size, leaving the remaining fields zero. A positive height means rows are stored bottom-up,
    // which does not matter for a single colour.
    BITMAPINFOHEADER info = {sizeof(info), width, height, 1, 24, BI_RGB, (DWORD)pixels.size()};
    // 0x4D42 is the "BM" signature. For 40 by 30 the pixels take 3600 bytes, so the file is 14 +
    // 40 + 3600 = 3654 bytes, and the pixels start at offset 54.
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof(file) + sizeof(info) + pixels.size()), 0, 0,
                             (DWORD)(sizeof(file) + sizeof(info))};
    FILE* out = _wfopen(path.c_str(), L"wb");
    fwrite(&file, sizeof(file), 1, out);
    fwrite(&info, sizeof(info), 1, out);
    fwrite(pixels.data(), 1, pixels.size(), out);
    fclose(out);
    return path;
}

TEST_F(OleObjectsTest, BmpBecomesAStaticPicture)
{
    RichEditFrame frame;
    std::wstring bmp = WriteBmp(L"picture_test.bmp", 40, 30, RGB(255, 0, 0));
    frame.edit.ReplaceSel(L"before after");
    // Position 7 falls between "before " and "after".
    EXPECT_EQ(S_OK, frame.edit.InsertPictureAt(7, bmp.c_str()));
    ASSERT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(7, frame.ObjectPosition(0));
    long start = 0, end = 0;
    frame.edit.GetSel(start, end);
    EXPECT_EQ(frame.edit.GetTextLength(), start) << "the caret goes to the end";
    // The rich edit reports the static object as a picture it holds.
    IRichEditOle* ole = frame.edit.GetIRichEditOle();
    REOBJECT reo = {sizeof(reo)};
    ASSERT_EQ(S_OK, ole->GetObject(0, &reo, REO_GETOBJ_POLEOBJ));
    EXPECT_FALSE(IsEqualCLSID(CLSID_NULL, reo.clsid));
    ASSERT_NE(nullptr, reo.poleobj);
    IDataObject* data = NULL;
    ASSERT_EQ(S_OK, reo.poleobj->QueryInterface(IID_IDataObject, (void**)&data));
    FORMATETC dib = {CF_DIB, NULL, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    // The picture may offer a DIB or only a GDI bitmap, so both are accepted. A DIB's height may
    // be negative when its rows run top-down, hence abs.
    if (SUCCEEDED(data->GetData(&dib, &medium))) {
        BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)GlobalLock(medium.hGlobal);
        EXPECT_EQ(40, header->biWidth);
        EXPECT_EQ(30, abs(header->biHeight));
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    } else {
        FORMATETC bitmap = {CF_BITMAP, NULL, DVASPECT_CONTENT, -1, TYMED_GDI};
        ASSERT_EQ(S_OK, data->GetData(&bitmap, &medium));
        BITMAP info = {};
        GetObjectW(medium.hBitmap, sizeof(info), &info);
        EXPECT_EQ(40, info.bmWidth);
        EXPECT_EQ(30, info.bmHeight);
        ReleaseStgMedium(&medium);
    }
    data->Release();
    reo.poleobj->Release();
    ole->Release();
}

// The width and height of the picture object index of frame's edit
// ({-1, -1} when it has no picture data).
std::pair<int, int> PictureSize(RichEditFrame& frame, int index)
{
    // Stays {-1, -1} unless a step of the chain below fails to reach the picture data. Each
    // interface is released only if it was obtained.
    std::pair<int, int> size(-1, -1);
    IRichEditOle* ole = frame.edit.GetIRichEditOle();
    REOBJECT reo = {sizeof(reo)};
    IDataObject* data = NULL;
    if (ole != NULL && ole->GetObject(index, &reo, REO_GETOBJ_POLEOBJ) == S_OK && reo.poleobj != NULL &&
        reo.poleobj->QueryInterface(IID_IDataObject, (void**)&data) == S_OK) {
        FORMATETC dib = {CF_DIB, NULL, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        FORMATETC bitmap = {CF_BITMAP, NULL, DVASPECT_CONTENT, -1, TYMED_GDI};
        STGMEDIUM medium = {};
        if (SUCCEEDED(data->GetData(&dib, &medium))) {
            BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)GlobalLock(medium.hGlobal);
            size = std::make_pair((int)header->biWidth, abs((int)header->biHeight));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        } else if (SUCCEEDED(data->GetData(&bitmap, &medium))) {
            BITMAP info = {};
            GetObjectW(medium.hBitmap, sizeof(info), &info);
            size = std::make_pair((int)info.bmWidth, (int)info.bmHeight);
            ReleaseStgMedium(&medium);
        }
        data->Release();
    }
    // The OLE object is released outside the chain because GetObject can hand it back even when
    // the data interface query that follows fails.
    if (reo.poleobj != NULL)
        reo.poleobj->Release();
    if (ole != NULL)
        ole->Release();
    return size;
}

TEST_F(OleObjectsTest, PicturesOfOneFileShowItAsItIsNow)
{
    // A file is read once for the pictures made of it, but a file written
    // anew under the same name (the next screen capture) shows as it is
    // now; pictures go on showing in a view emptied meanwhile.
    RichEditFrame frame;
    // Two pictures come from the first 40 by 30 red file. Then the same path is rewritten as 24 by
    // 12 blue, and a third picture is taken from it.
    std::wstring bmp = WriteBmp(L"shared_test.bmp", 40, 30, RGB(255, 0, 0));
    ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str()));
    ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str()));
    WriteBmp(L"shared_test.bmp", 24, 12, RGB(0, 0, 255));
    ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str()));
    ASSERT_EQ(3, frame.ObjectCount());
    // The first two pictures still show 40 by 30 after the file was replaced, while the third
    // shows the new size.
    EXPECT_EQ(std::make_pair(40, 30), PictureSize(frame, 0));
    EXPECT_EQ(std::make_pair(40, 30), PictureSize(frame, 1));
    EXPECT_EQ(std::make_pair(24, 12), PictureSize(frame, 2));

    // Emptying the text removes every object. A picture inserted afterwards from the same path
    // shows the file's current 24 by 12.
    frame.edit.SetWindowText(L"");
    EXPECT_EQ(0, frame.ObjectCount());
    frame.edit.ReplaceSel(L"again");
    ASSERT_EQ(S_OK, frame.edit.InsertPictureAt(2, bmp.c_str()));
    ASSERT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(2, frame.ObjectPosition(0));
    EXPECT_EQ(std::make_pair(24, 12), PictureSize(frame, 0));
}

// A long conversation's pictures go into a chain of storage files: those
// of the first file keep showing once later files have been started, and
// an emptied view starts afresh.
TEST_F(OleObjectsTest, PicturesBeyondOneStorageFileAllShow)
{
    RichEditFrame frame;
    std::wstring bmp = WriteBmp(L"many_test.bmp", 16, 8, RGB(0, 128, 0));
    // The picture indices checked below are the first and last, the pair on either side of 64, and
    // 128.
    const int count = 150; // more than two files' worth
    for (int i = 0; i < count; i++) {
        frame.edit.ReplaceSel(L"x");
        ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str())) << i;
    }
    ASSERT_EQ(count, frame.ObjectCount());
    for (int i : {0, 63, 64, 128, count - 1})
        EXPECT_EQ(std::make_pair(16, 8), PictureSize(frame, i)) << i;
    // After emptying, a new picture still shows correctly, so the emptied view starts its storage
    // over.
    frame.edit.SetWindowText(L"");
    EXPECT_EQ(0, frame.ObjectCount());
    ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str()));
    EXPECT_EQ(std::make_pair(16, 8), PictureSize(frame, 0));
}

TEST_F(OleObjectsTest, MissingOrBrokenPictureInsertsNothing)
{
    RichEditFrame frame;
    frame.edit.ReplaceSel(L"text");
    // A missing file fails, and so does a file that starts with "BM" but holds no bitmap.
    EXPECT_TRUE(FAILED(frame.edit.InsertPicture((TestFolder() + L"no_such.bmp").c_str())));
    std::wstring broken = TestFolder() + L"broken_test.bmp";
    FILE* out = _wfopen(broken.c_str(), L"wb");
    fputs("BM not a bitmap", out);
    fclose(out);
    EXPECT_TRUE(FAILED(frame.edit.InsertPicture(broken.c_str())));
    // At position -1 the broken file gives exactly S_FALSE rather than a failure code.
    EXPECT_EQ(S_FALSE, frame.edit.InsertPictureAt(-1, broken.c_str()));
    // None of the failed inserts left an object, and the text is unchanged.
    EXPECT_EQ(0, frame.ObjectCount());
    EXPECT_EQ(L"text", frame.Text());
}

} // namespace
