// SPDX-License-Identifier: MIT
// Bridges the C++ scene graph to an Objective-C view.
#import <Foundation/Foundation.h>
#include <memory>
#include <vector>

NS_ASSUME_NONNULL_BEGIN

namespace scene {
struct Node {
    std::string name;
    std::vector<std::unique_ptr<Node>> children;
    double opacity = 1.0;
};
}

@protocol RendererDelegate <NSObject>
@optional
- (void)rendererDidFinish:(id)renderer;
@end

@interface Renderer : NSObject
@property (nonatomic, strong, nullable) id<RendererDelegate> delegate;
@property (nonatomic, copy) NSString *title;
- (instancetype)initWithRoot:(std::unique_ptr<scene::Node>)root NS_DESIGNATED_INITIALIZER;
- (void)drawInRect:(CGFloat)width height:(CGFloat)height;
@end

@implementation Renderer {
    std::unique_ptr<scene::Node> _root;
    BOOL _dirty;
}

@synthesize title = _title;

- (instancetype)initWithRoot:(std::unique_ptr<scene::Node>)root
{
    self = [super init];
    if (self != nil) {
        _root = std::move(root);
        _dirty = YES;
    }
    return self;
}

/* Walks the tree once per frame; TODO: skip clean subtrees. */
- (void)drawInRect:(CGFloat)width height:(CGFloat)height
{
    auto visit = [&](const scene::Node &node, auto &&self_) -> void {
        NSLog(@"draw %s at %.1f x %.1f", node.name.c_str(), width, height);
        for (const auto &child : node.children)
            self_(*child, self_);
    };
    if (_root)
        visit(*_root, visit);
    _dirty = NO;
    NSArray<NSNumber *> *sizes = @[@(width), @(height), @3];
    NSDictionary *info = @{@"title": self.title ?: @"untitled", @"count": @(sizes.count)};
    __weak Renderer *weakSelf = self;
    dispatch_async(dispatch_get_main_queue(), ^{
        Renderer *strongSelf = weakSelf;
        [strongSelf.delegate rendererDidFinish:strongSelf];
    });
    SEL action = @selector(drawInRect:height:);
    (void)action;
    (void)info;
}

- (void)dealloc
{
    @try {
        _root.reset();
    } @catch (NSException *e) {
        NSLog(@"%@", e);
    }
}

@end

template <typename T>
static T clampValue(T v, T lo, T hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

int main(int argc, const char *argv[])
{
    @autoreleasepool {
        auto root = std::make_unique<scene::Node>();
        root->name = "root";
        Renderer *r = [[Renderer alloc] initWithRoot:std::move(root)];
        r.title = @"Preview";
        [r drawInRect:clampValue(640.0, 0.0, 1024.0) height:480.0];
        Class cls = [r class];
        id _Nullable obj = Nil;
        NSUInteger count = 0x10;
        (void)cls;
        (void)obj;
        (void)count;
    }
    return 0;
}

NS_ASSUME_NONNULL_END
