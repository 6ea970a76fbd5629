// The bodies of the component interfaces: what an implementation does not replace, it does not provide.
#include "tessaro/ifileparser.h"
#include "tessaro/itessaro.h"

namespace Korvane::Tessaro {
namespace {

bool NotProvided()
{
    Hestra::setLastError(Hestra::kErrorNotProvided);
    return false;
}

}  // namespace

ITessaroData::~ITessaroData() = default;

ITessaro::ITessaro() = default;
ITessaro::ITessaro(const ITessaro& other) = default;
ITessaro& ITessaro::operator=(const ITessaro& other) = default;
ITessaro::~ITessaro() = default;
ITessaro::IFactory::~IFactory() = default;

bool ITessaro::put(const void* /*data*/, unsigned /*len*/)
{
    return NotProvided();
}

bool ITessaro::get(KeyValueMap& /*info*/, Memory::TSharedPtr<ITessaroData>& /*data*/)
{
    return NotProvided();
}

bool ITessaro::clearBuffer()
{
    return NotProvided();
}

bool ITessaro::setParam(const char* /*name*/, int64_t /*value*/)
{
    return NotProvided();
}

bool ITessaro::getParam(const char* /*name*/, int64_t& /*value*/)
{
    return NotProvided();
}

bool ITessaro::setExtInfo(const char* /*name*/, const void* /*data*/, unsigned /*len*/)
{
    return NotProvided();
}

bool ITessaro::rev_func25()
{
    return NotProvided();
}

bool ITessaro::rev_func24()
{
    return NotProvided();
}

bool ITessaro::rev_func23()
{
    return NotProvided();
}

bool ITessaro::rev_func22()
{
    return NotProvided();
}

bool ITessaro::rev_func21()
{
    return NotProvided();
}

bool ITessaro::rev_func20()
{
    return NotProvided();
}

bool ITessaro::rev_func19()
{
    return NotProvided();
}

bool ITessaro::rev_func18()
{
    return NotProvided();
}

bool ITessaro::rev_func17()
{
    return NotProvided();
}

bool ITessaro::rev_func16()
{
    return NotProvided();
}

bool ITessaro::rev_func15()
{
    return NotProvided();
}

bool ITessaro::rev_func14()
{
    return NotProvided();
}

bool ITessaro::rev_func13()
{
    return NotProvided();
}

bool ITessaro::rev_func12()
{
    return NotProvided();
}

bool ITessaro::rev_func11()
{
    return NotProvided();
}

bool ITessaro::rev_func10()
{
    return NotProvided();
}

bool ITessaro::rev_func9()
{
    return NotProvided();
}

bool ITessaro::rev_func8()
{
    return NotProvided();
}

bool ITessaro::rev_func7()
{
    return NotProvided();
}

bool ITessaro::rev_func6()
{
    return NotProvided();
}

bool ITessaro::rev_func5()
{
    return NotProvided();
}

bool ITessaro::rev_func4()
{
    return NotProvided();
}

bool ITessaro::rev_func3()
{
    return NotProvided();
}

bool ITessaro::rev_func2()
{
    return NotProvided();
}

bool ITessaro::rev_func1()
{
    return NotProvided();
}

IFileParser::IFileParser() = default;
IFileParser::IFileParser(const IFileParser& other) = default;
IFileParser& IFileParser::operator=(const IFileParser& other) = default;
IFileParser::~IFileParser() = default;
IFileParser::IFactory::~IFactory() = default;

bool IFileParser::open(const char* /*path*/)
{
    return NotProvided();
}

bool IFileParser::close()
{
    return NotProvided();
}

bool IFileParser::startParse(IndexFunction /*callback*/)
{
    return NotProvided();
}

bool IFileParser::getProcess(unsigned& /*percent*/)
{
    return NotProvided();
}

bool IFileParser::getFrameDataByIndexInfo(KeyValueMap& /*index*/, Memory::TSharedPtr<ITessaroData>& /*data*/)
{
    return NotProvided();
}

bool IFileParser::getFileInfo(KeyValueMap& /*info*/)
{
    return NotProvided();
}

bool IFileParser::setExtInfo(const char* /*name*/, const void* /*data*/, unsigned /*len*/)
{
    return NotProvided();
}

bool IFileParser::rev_func24()
{
    return NotProvided();
}

bool IFileParser::rev_func23()
{
    return NotProvided();
}

bool IFileParser::rev_func22()
{
    return NotProvided();
}

bool IFileParser::rev_func21()
{
    return NotProvided();
}

bool IFileParser::rev_func20()
{
    return NotProvided();
}

bool IFileParser::rev_func19()
{
    return NotProvided();
}

bool IFileParser::rev_func18()
{
    return NotProvided();
}

bool IFileParser::rev_func17()
{
    return NotProvided();
}

bool IFileParser::rev_func16()
{
    return NotProvided();
}

bool IFileParser::rev_func15()
{
    return NotProvided();
}

bool IFileParser::rev_func14()
{
    return NotProvided();
}

bool IFileParser::rev_func13()
{
    return NotProvided();
}

bool IFileParser::rev_func12()
{
    return NotProvided();
}

bool IFileParser::rev_func11()
{
    return NotProvided();
}

bool IFileParser::rev_func10()
{
    return NotProvided();
}

bool IFileParser::rev_func9()
{
    return NotProvided();
}

bool IFileParser::rev_func8()
{
    return NotProvided();
}

bool IFileParser::rev_func7()
{
    return NotProvided();
}

bool IFileParser::rev_func6()
{
    return NotProvided();
}

bool IFileParser::rev_func5()
{
    return NotProvided();
}

bool IFileParser::rev_func4()
{
    return NotProvided();
}

bool IFileParser::rev_func3()
{
    return NotProvided();
}

bool IFileParser::rev_func2()
{
    return NotProvided();
}

bool IFileParser::rev_func1()
{
    return NotProvided();
}

}  // namespace Korvane::Tessaro
