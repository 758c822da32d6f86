// SPDX-License-Identifier: MIT
// TaskQueue.m - a small serial work queue with retry and a JSON summary.

#import <Foundation/Foundation.h>
#import "TaskQueue.h"
@import Dispatch;

#define TQ_MAX_RETRIES 3
#if DEBUG
#  define TQLog(fmt, ...) NSLog((@"[tq] " fmt), ##__VA_ARGS__)
#else
#  define TQLog(...)
#endif

NS_ASSUME_NONNULL_BEGIN

typedef NS_ENUM(NSInteger, TQState) {
    TQStateIdle = 0,
    TQStateRunning,
    TQStateFailed = 0x10,
};

@protocol TQTaskDelegate <NSObject>
@required
- (void)taskDidFinish:(NSString *)name result:(nullable id)result;
@optional
- (BOOL)shouldRetryTask:(NSString *)name afterError:(NSError *)error;
@end

/**
 * A queue that runs blocks one after the other.
 * @param label the name shown in logs
 */
@interface TQQueue : NSObject {
@private
    dispatch_queue_t _queue;
    NSUInteger _attempts;
}

@property (nonatomic, copy, readonly) NSString *label;
@property (nonatomic, weak, nullable) id<TQTaskDelegate> delegate;
@property (atomic, assign, getter=isSuspended) BOOL suspended;
@property (class, nonatomic, readonly) TQQueue *sharedQueue;

- (instancetype)initWithLabel:(NSString *)label NS_DESIGNATED_INITIALIZER;
- (instancetype)init NS_UNAVAILABLE;
+ (NSDictionary<NSString *, id> *)summaryForStates:(NSArray<NSNumber *> *)states;

@end

@implementation TQQueue

@synthesize label = _label;

+ (TQQueue *)sharedQueue
{
    static TQQueue *shared = nil;
    static dispatch_once_t once;
    dispatch_once(&once, ^{
        shared = [[TQQueue alloc] initWithLabel:@"shared"];
    });
    return shared;
}

- (instancetype)initWithLabel:(NSString *)label
{
    self = [super init];
    if (self) {
        _label = [label copy];
        _queue = dispatch_queue_create([label UTF8String], DISPATCH_QUEUE_SERIAL);
        _attempts = 0u;
    }
    return self;
}

- (void)runTask:(NSString *)name block:(id _Nullable (^)(NSError **error))block
{
    __weak typeof(self) weakSelf = self;
    dispatch_async(_queue, ^{
        __strong typeof(weakSelf) strongSelf = weakSelf;
        if (strongSelf == nil || strongSelf.suspended) {
            return;
        }
        NSError *error = nil;
        id result = block(&error);
        /* TODO: back off between attempts instead of retrying at once. */
        if (error != nil && strongSelf->_attempts < TQ_MAX_RETRIES
            && [strongSelf.delegate respondsToSelector:@selector(shouldRetryTask:afterError:)]
            && [strongSelf.delegate shouldRetryTask:name afterError:error]) {
            strongSelf->_attempts++;
            [strongSelf runTask:name block:block];
            return;
        }
        TQLog(@"%@ finished after %lu attempt(s), %.1f%% done", name,
              (unsigned long)strongSelf->_attempts + 1, 100.0);
        [strongSelf.delegate taskDidFinish:name result:result];
    });
}

+ (NSDictionary<NSString *, id> *)summaryForStates:(NSArray<NSNumber *> *)states
{
    NSMutableDictionary *counts = [NSMutableDictionary dictionary];
    for (NSNumber *state in states) {
        NSString *key = state.integerValue == TQStateFailed ? @"failed" : @"ok";
        counts[key] = @([counts[key] integerValue] + 1);
    }
    return @{
        @"label" : @"summary\t\"v1\"",
        @"total" : @(states.count),
        @"flags" : @[@YES, @NO, @0x1F, @2.5e3, @'c'],
        @"max" : @(NSIntegerMax),
        @"counts" : [counts copy],
    };
}

- (nullable NSData *)encodeSummary:(NSDictionary *)summary
{
    @try {
        return [NSJSONSerialization dataWithJSONObject:summary options:0 error:NULL];
    } @catch (NSException *exception) {
        NSLog(@"cannot encode: %@ (%s)", exception.reason, __func__);
        @throw;
    } @finally {
        _attempts = 0;
    }
}

- (void)dealloc
{
    @synchronized (self) {
        _delegate = nil;
    }
    switch (_attempts) {
    case 0:
        break;
    default:
        NSAssert(_attempts <= TQ_MAX_RETRIES, @"too many attempts: %lu", (unsigned long)_attempts);
    }
}

@end

NS_ASSUME_NONNULL_END

int main(int argc, const char *argv[])
{
    @autoreleasepool {
        TQQueue *queue = [TQQueue sharedQueue];
        char sep = '\n';
        SEL action = NSSelectorFromString(@"runTask:block:");
        NSLog(@"%@ %@%c", queue.label, NSStringFromSelector(action), sep);
        [[NSRunLoop mainRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.5]];
    }
    return 0;
}
