; SPDX-License-Identifier: MIT
; ModuleID = 'vector.c'
source_filename = "vector.c"
target datalayout = "e-m:e-p270:32:32-p271:32:32-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

%struct.vec = type { ptr, i64, i64 }
%"class.std::string" = type opaque

@.str = private unnamed_addr constant [14 x i8] c"sum: %ld\0A\00\5C\00", align 1
@counter = dso_local global i32 0, align 4
@table = internal constant [4 x float] [float 1.000000e+00, float 0x3FB99999A0000000, float 2.5, float -0.5]

; TODO: vectorise the loop
define dso_local i64 @sum(ptr noundef %v) #0 {
entry:
  %data.addr = getelementptr inbounds %struct.vec, ptr %v, i32 0, i32 0
  %data = load ptr, ptr %data.addr, align 8
  %len.addr = getelementptr inbounds %struct.vec, ptr %v, i32 0, i32 1
  %len = load i64, ptr %len.addr, align 8, !tbaa !5
  %empty = icmp eq i64 %len, 0
  br i1 %empty, label %done, label %loop

loop:
  %i = phi i64 [ 0, %entry ], [ %next, %loop ]
  %acc = phi i64 [ 0, %entry ], [ %acc.next, %loop ]
  %p = getelementptr inbounds i64, ptr %data, i64 %i
  %x = load i64, ptr %p, align 8
  %acc.next = add nsw i64 %acc, %x
  %next = add nuw i64 %i, 1
  %more = icmp ult i64 %next, %len
  br i1 %more, label %loop, label %done, !llvm.loop !9

done:
  %result = phi i64 [ 0, %entry ], [ %acc.next, %loop ]
  ret i64 %result
}

define i32 @main() {
  %v = alloca %struct.vec, align 8
  call void @llvm.memset.p0.i64(ptr %v, i8 0, i64 24, i1 false)
  %s = call i64 @sum(ptr %v)
  %f = sitofp i64 %s to double
  %half = fmul fast double %f, 5.000000e-01
  %wide = zext i32 7 to i128
  %vec = insertelement <4 x i32> undef, i32 1, i32 0
  %sel = select i1 true, i32 1, i32 2
  %c = load i32, ptr @counter
  %c1 = add i32 %c, -1
  store i32 %c1, ptr @counter
  %r = call i32 (ptr, ...) @printf(ptr @.str, i64 %s)
  switch i32 %sel, label %other [
    i32 1, label %one
  ]
one:
  ret i32 0
other:
  store ptr null, ptr @"quoted name", align 8
  ret i32 poison
}

declare i32 @printf(ptr, ...)
declare void @llvm.memset.p0.i64(ptr nocapture writeonly, i8, i64, i1 immarg) #1

attributes #0 = { noinline nounwind optnone uwtable "frame-pointer"="all" }
attributes #1 = { nocallback nofree nounwind willreturn memory(argmem: write) }

!llvm.module.flags = !{!0, !1}
!0 = !{i32 1, !"wchar_size", i32 4}
!1 = !{i32 7, !"uwtable", i32 2}
!5 = !{!6, !6, i64 0}
!6 = !{!"long", !7, i64 0}
!7 = !{!"omnipotent char", !8, i64 0}
!8 = !{!"Simple C/C++ TBAA"}
!9 = distinct !{!9, !10}
!10 = !{!"llvm.loop.mustprogress"}
