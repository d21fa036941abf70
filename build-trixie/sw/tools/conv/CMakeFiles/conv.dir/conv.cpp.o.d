sw/tools/conv/CMakeFiles/conv.dir/conv.cpp.o: \
 /work/wt/i29/sw/tools/conv/conv.cpp /usr/include/stdc-predef.h \
 /usr/include/c++/14/cerrno \
 /usr/include/x86_64-linux-gnu/c++/14/bits/c++config.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/os_defines.h \
 /usr/include/features.h /usr/include/features-time64.h \
 /usr/include/x86_64-linux-gnu/bits/wordsize.h \
 /usr/include/x86_64-linux-gnu/bits/timesize.h \
 /usr/include/x86_64-linux-gnu/sys/cdefs.h \
 /usr/include/x86_64-linux-gnu/bits/long-double.h \
 /usr/include/x86_64-linux-gnu/gnu/stubs.h \
 /usr/include/x86_64-linux-gnu/gnu/stubs-64.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/cpu_defines.h \
 /usr/include/c++/14/pstl/pstl_config.h /usr/include/errno.h \
 /usr/include/x86_64-linux-gnu/bits/errno.h /usr/include/linux/errno.h \
 /usr/lib/linux/uapi/x86/asm/errno.h /usr/include/asm-generic/errno.h \
 /usr/include/asm-generic/errno-base.h \
 /usr/include/x86_64-linux-gnu/bits/types/error_t.h \
 /usr/include/c++/14/cinttypes /usr/include/c++/14/cstdint \
 /usr/lib/gcc/x86_64-linux-gnu/14/include/stdint.h /usr/include/stdint.h \
 /usr/include/x86_64-linux-gnu/bits/libc-header-start.h \
 /usr/include/x86_64-linux-gnu/bits/types.h \
 /usr/include/x86_64-linux-gnu/bits/typesizes.h \
 /usr/include/x86_64-linux-gnu/bits/time64.h \
 /usr/include/x86_64-linux-gnu/bits/wchar.h \
 /usr/include/x86_64-linux-gnu/bits/stdint-intn.h \
 /usr/include/x86_64-linux-gnu/bits/stdint-uintn.h \
 /usr/include/x86_64-linux-gnu/bits/stdint-least.h \
 /usr/include/inttypes.h /usr/include/c++/14/cstddef \
 /usr/lib/gcc/x86_64-linux-gnu/14/include/stddef.h \
 /usr/include/c++/14/bits/version.h /usr/include/c++/14/cstdio \
 /usr/include/stdio.h /usr/lib/gcc/x86_64-linux-gnu/14/include/stdarg.h \
 /usr/include/x86_64-linux-gnu/bits/types/__fpos_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/__mbstate_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/__fpos64_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/__FILE.h \
 /usr/include/x86_64-linux-gnu/bits/types/FILE.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct_FILE.h \
 /usr/include/x86_64-linux-gnu/bits/types/cookie_io_functions_t.h \
 /usr/include/x86_64-linux-gnu/bits/stdio_lim.h \
 /usr/include/x86_64-linux-gnu/bits/floatn.h \
 /usr/include/x86_64-linux-gnu/bits/floatn-common.h \
 /usr/include/x86_64-linux-gnu/bits/stdio.h /usr/include/c++/14/cstring \
 /usr/include/string.h \
 /usr/include/x86_64-linux-gnu/bits/types/locale_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/__locale_t.h \
 /usr/include/strings.h /usr/include/c++/14/iterator \
 /usr/include/c++/14/bits/stl_iterator_base_types.h \
 /usr/include/c++/14/type_traits \
 /usr/include/c++/14/bits/iterator_concepts.h \
 /usr/include/c++/14/concepts /usr/include/c++/14/bits/ptr_traits.h \
 /usr/include/c++/14/bits/move.h /usr/include/c++/14/bits/ranges_cmp.h \
 /usr/include/c++/14/bits/stl_iterator_base_funcs.h \
 /usr/include/c++/14/bits/concept_check.h \
 /usr/include/c++/14/debug/assertions.h \
 /usr/include/c++/14/bits/stl_iterator.h \
 /usr/include/c++/14/bits/cpp_type_traits.h \
 /usr/include/c++/14/ext/type_traits.h /usr/include/c++/14/compare \
 /usr/include/c++/14/new /usr/include/c++/14/bits/exception.h \
 /usr/include/c++/14/bits/exception_defines.h \
 /usr/include/c++/14/bits/stl_construct.h \
 /usr/include/c++/14/bits/stream_iterator.h /usr/include/c++/14/iosfwd \
 /usr/include/c++/14/bits/requires_hosted.h \
 /usr/include/c++/14/bits/stringfwd.h \
 /usr/include/c++/14/bits/memoryfwd.h /usr/include/c++/14/bits/postypes.h \
 /usr/include/c++/14/cwchar /usr/include/wchar.h \
 /usr/include/x86_64-linux-gnu/bits/types/wint_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/mbstate_t.h \
 /usr/include/c++/14/debug/debug.h \
 /usr/include/c++/14/bits/streambuf_iterator.h \
 /usr/include/c++/14/streambuf /usr/include/c++/14/bits/localefwd.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/c++locale.h \
 /usr/include/c++/14/clocale /usr/include/locale.h \
 /usr/include/x86_64-linux-gnu/bits/locale.h /usr/include/c++/14/cctype \
 /usr/include/ctype.h /usr/include/x86_64-linux-gnu/bits/endian.h \
 /usr/include/x86_64-linux-gnu/bits/endianness.h \
 /usr/include/c++/14/bits/ios_base.h /usr/include/c++/14/ext/atomicity.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/gthr.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/gthr-default.h \
 /usr/include/pthread.h /usr/include/sched.h \
 /usr/include/x86_64-linux-gnu/bits/types/time_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct_timespec.h \
 /usr/include/x86_64-linux-gnu/bits/sched.h \
 /usr/include/linux/sched/types.h /usr/include/linux/types.h \
 /usr/lib/linux/uapi/x86/asm/types.h /usr/include/asm-generic/types.h \
 /usr/include/asm-generic/int-ll64.h \
 /usr/lib/linux/uapi/x86/asm/bitsperlong.h \
 /usr/include/asm-generic/bitsperlong.h /usr/include/linux/posix_types.h \
 /usr/include/linux/stddef.h /usr/lib/linux/uapi/x86/asm/posix_types.h \
 /usr/lib/linux/uapi/x86/asm/posix_types_64.h \
 /usr/include/asm-generic/posix_types.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct_sched_param.h \
 /usr/include/x86_64-linux-gnu/bits/cpu-set.h /usr/include/time.h \
 /usr/include/x86_64-linux-gnu/bits/time.h \
 /usr/include/x86_64-linux-gnu/bits/timex.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct_timeval.h \
 /usr/include/x86_64-linux-gnu/bits/types/clock_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct_tm.h \
 /usr/include/x86_64-linux-gnu/bits/types/clockid_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/timer_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct_itimerspec.h \
 /usr/include/x86_64-linux-gnu/bits/pthreadtypes.h \
 /usr/include/x86_64-linux-gnu/bits/thread-shared-types.h \
 /usr/include/x86_64-linux-gnu/bits/pthreadtypes-arch.h \
 /usr/include/x86_64-linux-gnu/bits/atomic_wide_counter.h \
 /usr/include/x86_64-linux-gnu/bits/struct_mutex.h \
 /usr/include/x86_64-linux-gnu/bits/struct_rwlock.h \
 /usr/include/x86_64-linux-gnu/bits/setjmp.h \
 /usr/include/x86_64-linux-gnu/bits/types/__sigset_t.h \
 /usr/include/x86_64-linux-gnu/bits/types/struct___jmp_buf_tag.h \
 /usr/include/x86_64-linux-gnu/bits/pthread_stack_min-dynamic.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/atomic_word.h \
 /usr/include/x86_64-linux-gnu/sys/single_threaded.h \
 /usr/include/c++/14/bits/locale_classes.h /usr/include/c++/14/string \
 /usr/include/c++/14/bits/char_traits.h \
 /usr/include/c++/14/bits/allocator.h \
 /usr/include/x86_64-linux-gnu/c++/14/bits/c++allocator.h \
 /usr/include/c++/14/bits/new_allocator.h \
 /usr/include/c++/14/bits/functexcept.h \
 /usr/include/c++/14/bits/ostream_insert.h \
 /usr/include/c++/14/bits/cxxabi_forced.h \
 /usr/include/c++/14/bits/stl_function.h \
 /usr/include/c++/14/backward/binders.h \
 /usr/include/c++/14/ext/numeric_traits.h \
 /usr/include/c++/14/bits/stl_algobase.h \
 /usr/include/c++/14/bits/stl_pair.h /usr/include/c++/14/bits/utility.h \
 /usr/include/c++/14/bits/predefined_ops.h /usr/include/c++/14/bit \
 /usr/include/c++/14/bits/refwrap.h /usr/include/c++/14/bits/invoke.h \
 /usr/include/c++/14/bits/range_access.h \
 /usr/include/c++/14/initializer_list \
 /usr/include/c++/14/bits/basic_string.h \
 /usr/include/c++/14/ext/alloc_traits.h \
 /usr/include/c++/14/bits/alloc_traits.h /usr/include/c++/14/string_view \
 /usr/include/c++/14/bits/functional_hash.h \
 /usr/include/c++/14/bits/hash_bytes.h \
 /usr/include/c++/14/bits/ranges_base.h \
 /usr/include/c++/14/bits/max_size_type.h /usr/include/c++/14/numbers \
 /usr/include/c++/14/bits/string_view.tcc \
 /usr/include/c++/14/ext/string_conversions.h /usr/include/c++/14/cstdlib \
 /usr/include/stdlib.h /usr/include/x86_64-linux-gnu/bits/waitflags.h \
 /usr/include/x86_64-linux-gnu/bits/waitstatus.h \
 /usr/include/x86_64-linux-gnu/sys/types.h /usr/include/endian.h \
 /usr/include/x86_64-linux-gnu/bits/byteswap.h \
 /usr/include/x86_64-linux-gnu/bits/uintn-identity.h \
 /usr/include/x86_64-linux-gnu/sys/select.h \
 /usr/include/x86_64-linux-gnu/bits/select.h \
 /usr/include/x86_64-linux-gnu/bits/types/sigset_t.h \
 /usr/include/alloca.h \
 /usr/include/x86_64-linux-gnu/bits/stdlib-bsearch.h \
 /usr/include/x86_64-linux-gnu/bits/stdlib-float.h \
 /usr/include/c++/14/bits/std_abs.h /usr/include/c++/14/bits/charconv.h \
 /usr/include/c++/14/bits/basic_string.tcc \
 /usr/include/c++/14/bits/memory_resource.h \
 /usr/include/c++/14/bits/uses_allocator.h \
 /usr/include/c++/14/bits/uses_allocator_args.h /usr/include/c++/14/tuple \
 /usr/include/c++/14/bits/ranges_util.h \
 /usr/include/c++/14/bits/locale_classes.tcc \
 /usr/include/c++/14/system_error \
 /usr/include/x86_64-linux-gnu/c++/14/bits/error_constants.h \
 /usr/include/c++/14/stdexcept /usr/include/c++/14/exception \
 /usr/include/c++/14/bits/exception_ptr.h \
 /usr/include/c++/14/bits/cxxabi_init_exception.h \
 /usr/include/c++/14/typeinfo /usr/include/c++/14/bits/nested_exception.h \
 /usr/include/c++/14/bits/streambuf.tcc
