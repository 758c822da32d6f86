.class public Lcom/example/Greeter;
.super Ljava/lang/Object;
.source "Greeter.java"

# interfaces
.implements Ljava/lang/Runnable;

# instance fields
.field private final name:Ljava/lang/String;
.field private count:I

# direct methods
.method public constructor <init>(Ljava/lang/String;)V
    .registers 2
    .param p1, "name"    # Ljava/lang/String;

    invoke-direct {p0}, Ljava/lang/Object;-><init>()V
    iput-object p1, p0, Lcom/example/Greeter;->name:Ljava/lang/String;
    return-void
.end method

# virtual methods
.method public run()V
    .registers 5
    .annotation runtime Ljava/lang/Override;
    .end annotation

    const/4 v0, 0x0
    const-wide v1, 0x10L
    const/high16 v3, 0x3f800000    # 1.0f
    :loop_start
    iget v2, p0, Lcom/example/Greeter;->count:I
    if-ge v0, v2, :cond_done
    sget-object v2, Ljava/lang/System;->out:Ljava/io/PrintStream;
    const-string v3, "Hello,\t"
    invoke-virtual {v2, v3}, Ljava/io/PrintStream;->print(Ljava/lang/String;)V
    add-int/lit8 v0, v0, 1
    goto :loop_start
    :cond_done
    new-array v4, v0, [I
    const v3, 'x'
    const v2, 2.5
    return-void
.end method
