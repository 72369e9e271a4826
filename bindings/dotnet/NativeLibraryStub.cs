// The part of .NET's NativeLibrary that the resolver in docs/abi.md uses,
// with .NET's signatures, so that Mono's compiler checks that code; Mono
// has no NativeLibrary to run it with.
using System;
using System.Reflection;

namespace System.Runtime.InteropServices
{
    public delegate IntPtr DllImportResolver(string libraryName, Assembly assembly, DllImportSearchPath? searchPath);

    public static class NativeLibrary
    {
        public static void SetDllImportResolver(Assembly assembly, DllImportResolver resolver)
        {
            throw new NotSupportedException();
        }

        public static bool TryLoad(string libraryName, Assembly assembly, DllImportSearchPath? searchPath, out IntPtr handle)
        {
            throw new NotSupportedException();
        }
    }
}
